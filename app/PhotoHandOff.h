// PhotoHandOff — hands the capture file to the host and keeps the picture until the
// host has confirmed its copy.
//
// The capture file (kCaptureFileName in the writable directory) is overwritten by every
// photo and by every certificate save, so a picture the host did not keep would be lost
// at the next one. handOverCapture(kind, done) therefore first copies the capture into the
// writable directory's "photos" folder under the first free name of TwinDay-1.png,
// TwinDay-2.png … (never over an earlier file; numbered rather than dated so that a
// headless run's trace is the same every time), then asks the host to store it
// (InterfaceJNI::TakeCamera). When the host confirms, that copy goes again: the host
// has the picture. Without a confirmation — no host, a host that failed, a host that
// said nothing — the copy stays and the log says where. done(kept) hears once whether
// the host confirmed (true only then), possibly after handOverCapture returned on a host
// that answers later.
//
// PhotoHandOff is what the photo scene hands to the certificate it opens: whether its
// capture reached the disk. It belongs to the session (GameSession::photoHandOff()), so
// it waits for the certificate however late that is built (a browser builds it once the
// certificate's files have arrived), and a new session starts without one. Main thread
// only.
#pragma once

#include <functional>
#include <string>
#include <utility>

// The capture file, in the writable directory; written by the photo scene and the
// certificate, read by the certificate and by the host.
inline constexpr const char* kCaptureFileName = "screeshot.png";

namespace app {

// The folder, in the writable directory, that keeps pictures the host has not confirmed.
inline constexpr const char* kKeptPhotosFolder = "photos";

// What a picture handed to the host is: the photo of the twins or the saved certificate.
enum class PictureKind { photo, certificate };
const char* nameOf(PictureKind kind);  // "photo", "certificate"

// `kind` is what the capture file holds now; the session's platform hears it before the
// host is asked (GameSessionDef::onPictureHandedOver: a browser's album keeps it).
void handOverCapture(PictureKind kind, const std::function<void(bool kept)>& done);

class PhotoHandOff {
 public:
  // The photo scene's capture for the certificate it opens: written, or lost (the
  // capture file then holds an older picture, or nothing).
  void photoTaken(bool written) { photoLost_ = !written; }
  // The certificate, as it is built: true when the capture handed to it was lost, so
  // that it shows its placeholder rather than whatever the file holds. Taken once.
  bool takePhotoLost() { return std::exchange(photoLost_, false); }

 private:
  bool photoLost_ = false;
};

}  // namespace app
