// PhotoHandOff — hands the capture file to the host and keeps the picture until the
// host has confirmed its copy.
//
// The capture file (kCaptureFileName in the writable directory) is overwritten by every
// photo and by every certificate save, so a picture the host did not keep would be lost
// at the next one. handOverCapture(done) therefore first copies the capture into the
// writable directory's "photos" folder under the first free name of TwinDay-1.png,
// TwinDay-2.png … (never over an earlier file; numbered rather than dated so that a
// headless run's trace is the same every time), then asks the host to store it
// (InterfaceJNI::TakeCamera). When the host confirms, that copy goes again: the host
// has the picture. Without a confirmation — no host, a host that failed, a host that
// said nothing — the copy stays and the log says where. done(kept) hears once whether
// the host confirmed (true only then), possibly after handOverCapture returned on a host
// that answers later. Main thread only.
#pragma once

#include <functional>
#include <string>

// The capture file, in the writable directory; written by the photo scene and the
// certificate, read by the certificate and by the host.
inline constexpr const char* kCaptureFileName = "screeshot.png";

namespace app {

// The folder, in the writable directory, that keeps pictures the host has not confirmed.
inline constexpr const char* kKeptPhotosFolder = "photos";

void handOverCapture(const std::function<void(bool kept)>& done);

}  // namespace app
