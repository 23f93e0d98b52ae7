/* What the browser build's SDL_mixer makes of an MP3: the sound it decodes for an effect
   (Mix_LoadWAV, as the game loads its effects) and the length of the same file as music
   (Mix_LoadMUS, as the game plays its music), built with the browser's libraries and run
   under node (tests/web/sound-decoding.test.mjs).

     node sound_probe.js FILE.mp3 OUT.raw     OUT.raw: 16-bit mono samples at 44100 Hz
   prints {"frames": N, "music_seconds": S}; exit 1 with a line on stderr on failure. */
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: sound_probe FILE.mp3 OUT.raw\n");
    return 1;
  }
  if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
    fprintf(stderr, "sound_probe: no audio: %s\n", SDL_GetError());
    return 1;
  }
  Mix_Init(MIX_INIT_MP3);
  Mix_Chunk* chunk = Mix_LoadWAV(argv[1]);
  Mix_Music* music = Mix_LoadMUS(argv[1]);
  if (!chunk || !music) {
    fprintf(stderr, "sound_probe: cannot decode %s: %s\n", argv[1], Mix_GetError());
    return 1;
  }
  FILE* out = fopen(argv[2], "wb");
  if (!out || fwrite(chunk->abuf, 1, chunk->alen, out) != chunk->alen || fclose(out) != 0) {
    fprintf(stderr, "sound_probe: cannot write %s\n", argv[2]);
    return 1;
  }
  printf("{\"frames\": %u, \"music_seconds\": %.6f}\n", chunk->alen / 2, Mix_MusicDuration(music));
  return 0;
}
