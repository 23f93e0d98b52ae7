// PageContract — everything the game and its page say to each other, the game's side.
// The page's side is web/contract.js (TwinDayContract); nothing else crosses between
// them. Four parts:
//   files      the page's file system, named here once (the build writes these names,
//              and app/PhotoHandOff.h's, into contract.js as TwinDayContract.paths);
//   events     what the game tells the page: the scene on show, a picture handed to the
//              host with its kind, a message shown, the game's folder changed, each
//              trace line, the end of the run;
//   questions  what the game asks the page: are a scene's files here (a no is the game
//              waiting for them: the page fetches them first and turns its ring), the
//              pictures the page has decoded, is a file on its way (fetched after the
//              first frame: the menu's music), will the page save a picture (encoded by
//              the browser off the page's thread; read from the GPU without waiting where
//              the game draws with WebGL 2), whether the frames are timed, the host;
//   calls      what the page calls in the game: the TWINDAY_PAGE_CALL functions at the
//              end, Module._<name> to the page (the build exports exactly these, read
//              from this file, and refuses a page script that calls any other).
// A page without the contract module (a bare test page) answers as a page that has
// every file, decodes nothing and has no host. Main thread only.
#pragma once

#include <emscripten.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/PhotoHandOff.h"
#include "engine/PictureSaver.h"

namespace web::page {

// ---- Files ----------------------------------------------------------------------------
inline constexpr char kAssetsFolder[] = "/assets/";      // paths.assets: the files the page fetched
inline constexpr char kGameFolder[] = "/twinday/";       // paths.game: kept in the browser's storage
inline constexpr char kScriptFile[] = "/script.script";  // paths.script: the script the page was given

// ---- Events ---------------------------------------------------------------------------
// One trace event, as the desktop's --trace file has it: the line for the page, and the
// typed events it stands for (a scene shown, a message, the game's folder changed).
void traceEvent(const nlohmann::json& event);
// A picture the game hands to the host to keep, written to the capture file (the host
// reads it from there and keeps what it is).
void pictureKept(app::PictureKind kind);
// The run is over with this exit status (the page shows nothing more of the game).
void ended(int status);

// ---- Questions ------------------------------------------------------------------------
bool sceneFilesHere(const char* scene);
// Whether the page times every frame's work (frames=1), and one frame's [frame, start, ms].
bool timesFrames();
void frameWork(int frame, double start, double ms);
// The size of the picture the page decoded for this file (false when there is none, with
// the browser's reason in `error` when it could not decode the file); then its pixels,
// given up.
bool decodedPictureSize(const char* path, int* width, int* height, std::string& error);
void takeDecodedPicture(const char* path, uint8_t* pixels);
// The name of a decoded picture of the scene to come, for a texture made ahead.
bool nextPictureAhead(char* name, int size);
// The name of a sound effect of the scene to come, here, for decoding ahead.
bool nextSoundAhead(char* name, int size);
// Whether pictures of this scene are still there for textures made ahead.
bool picturesAheadLeft(const char* scene);
// Whether the view shows this picture: of those drawn for each shape of view the page
// fetches and decodes only the one for its own (assets.json "shapes").
bool viewShows(const std::string& picture);
// Whether this file (a name in the assets folder) is one the page fetches after the first
// frame and has not yet; twinday_music_arrived says when it is here.
bool fileOnItsWay(const std::string& name);
// Hands a picture to save to the page, which encodes it as PNG off its thread, replaces
// the file whole and answers with twinday_picture_saved; false: the page cannot (the
// game then encodes it itself).
bool savePicture(const engine::PictureSave& save);
// The same for a picture still on the GPU, the renderer's current target: where the game
// draws with WebGL 2 its pixels are read without waiting and the page is handed them once
// they are there; false: WebGL 1 or a page that saves nothing (the game reads them).
bool savePictureFromTarget(const engine::PictureSave& save);
// Asks the page's host to do `method`: 1 asked, 0 no host, -1 the host threw.
int askHost(const char* method);

}  // namespace web::page

// ---- Calls ----------------------------------------------------------------------------
#define TWINDAY_PAGE_CALL extern "C" EMSCRIPTEN_KEEPALIVE
// What the script waits for, as JSON (web/main.cpp); valid until the next call.
TWINDAY_PAGE_CALL const char* twinday_wanted();
// The picture set the game took: 2 for the 2x set, 1 for the plain one.
TWINDAY_PAGE_CALL int twinday_picture_scale();
// The page has fetched a file that was on its way (or failed to).
TWINDAY_PAGE_CALL void twinday_music_arrived(const char* name);
// The page has replaced the file of the oldest picture it was given (ok 1) or failed to.
TWINDAY_PAGE_CALL void twinday_picture_saved(int ok);
// The driver has taken the picture a script's `shot` asked for.
TWINDAY_PAGE_CALL void twinday_release();
// The page is hidden (1) or shown again (0): the game's clock and sound stop and go on.
TWINDAY_PAGE_CALL void twinday_set_hidden(int hidden);
// The colour of the bars around an upright page's view (0xRRGGBB).
TWINDAY_PAGE_CALL void twinday_set_bar_colour(int rgb);
// What the page's host did, for the trace and the log (web/HostBridge.cpp).
TWINDAY_PAGE_CALL void twinday_host_did(const char* method, const char* detail);
// The host's answer about a request the game waits for: done (1) or not (0).
TWINDAY_PAGE_CALL void twinday_host_answered(const char* method, int done);
