// AppActivity — the desktop stand-in for the game's host activity.
//
// The game calls these static ()V methods through its JNI bridge, on its main thread,
// and never waits for an outcome. On a desktop there is no ad network, store page or
// social network, so those requests are only recorded; TakeCamera really stores the
// captured photo. Every method tells the game's trace what it did through report(),
// which the launcher binds; without the launcher it prints to stderr instead.
// TakeCamera also answers the game through answer(): done only when the copy is stored.
// No method ever throws out to the game.
//
// System properties read on every call (so a test may change them):
//   twinday.writableDir  the game's writable directory, home of "screeshot.png"
//   twinday.photosDir    the pictures folder the game decided on (its "Twin Day"
//                        subfolder gets the photos); without it no photo is stored
package com.vorlent.plumtikabloom;

import java.io.IOException;
import java.io.InputStream;
import java.nio.channels.FileChannel;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.time.LocalDateTime;
import java.time.format.DateTimeFormatter;
import java.util.concurrent.ThreadLocalRandom;

public final class AppActivity {
    private AppActivity() {}

    static final String CAPTURE_FILE = "screeshot.png";
    static final String PHOTO_FOLDER = "Twin Day";
    // A photo being copied; the game's launcher knows this pattern (host/JavaHost.h).
    static final String TEMP_PREFIX = ".twinday-";
    static final String TEMP_SUFFIX = ".tmp";
    private static final DateTimeFormatter STAMP = DateTimeFormatter.ofPattern("yyyyMMdd_HHmmss");

    public static void IntertialCall() { record("IntertialCall", "interstitial advertisement"); }
    public static void IntertialCall_Video() { record("IntertialCall_Video", "video interstitial advertisement"); }
    public static void MoreGame1() { record("MoreGame1", "more-games page 1"); }
    public static void MoreGame2() { record("MoreGame2", "more-games page 2"); }
    public static void MoreGame3() { record("MoreGame3", "more-games page 3"); }
    public static void MoreGame4() { record("MoreGame4", "more-games page 4"); }
    public static void MoreGame() { record("MoreGame", "more-games page"); }
    public static void BannerHide() { record("BannerHide", "hide the banner advertisement"); }
    public static void PostOnFaceBook() { record("PostOnFaceBook", "post the certificate to Facebook"); }
    public static void PostOnTwitter() { record("PostOnTwitter", "post the certificate to Twitter"); }
    public static void PostOnEmail() { record("PostOnEmail", "send the certificate by e-mail"); }

    // The game tells the parent "saved" only when answer() says the copy is on disk.
    public static void TakeCamera() {
        String detail;
        boolean stored = false;
        try {
            detail = "stored " + storePhoto();
            stored = true;
        } catch (IOException | RuntimeException e) {
            detail = "failed: " + e;
        }
        tell("TakeCamera", detail);
        confirm("TakeCamera", stored);
    }

    private static void record(String method, String request) {
        tell(method, "recorded request: " + request + " (none on the desktop)");
    }

    // Copies the capture file into the photos folder under a new name and returns the
    // path it was stored at. The copy is written to a temp file in the same folder and
    // then given its name in one step, so a photo never appears half written.
    static Path storePhoto() throws IOException {
        String writable = System.getProperty("twinday.writableDir", "");
        if (writable.isEmpty()) throw new IOException("the game's writable directory is not known (twinday.writableDir)");
        Path capture = Paths.get(writable, CAPTURE_FILE);
        if (!Files.isRegularFile(capture)) throw new IOException("no capture file at " + capture);

        Path folder = photosFolder();
        Files.createDirectories(folder);
        // Created like any new file of the user's (0666 less the umask), so the photo
        // gets the permissions the user's other files get. The game removes a temp file
        // that a kill left behind (by this name pattern) when it next starts.
        Path temp = null;
        for (int attempt = 0; temp == null; attempt++) {
            Path candidate = folder.resolve(TEMP_PREFIX + Long.toUnsignedString(ThreadLocalRandom.current().nextLong(), 36) + TEMP_SUFFIX);
            try {
                Files.newOutputStream(candidate, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE).close();
                temp = candidate;
            } catch (FileAlreadyExistsException taken) {
                if (attempt >= 100) throw taken;
            }
        }
        try {
            try (InputStream in = Files.newInputStream(capture)) {
                Files.copy(in, temp, StandardCopyOption.REPLACE_EXISTING);
            }
            try (FileChannel channel = FileChannel.open(temp, StandardOpenOption.WRITE)) {
                channel.force(true);
            }
            return giveName(temp, folder, "TwinDay_" + LocalDateTime.now().format(STAMP));
        } finally {
            Files.deleteIfExists(temp);
        }
    }

    // The folder is the game's decision (its parents' option or the desktop's pictures
    // folder), so the host and the game never disagree about where photos are.
    static Path photosFolder() throws IOException {
        String chosen = System.getProperty("twinday.photosDir", "");
        if (chosen.isEmpty()) throw new IOException("the pictures folder is not known (twinday.photosDir)");
        return Paths.get(chosen).resolve(PHOTO_FOLDER);
    }

    // Links the finished temp file under the first free name of stem.png, stem-2.png,
    // stem-3.png ... A hard link fails when the name is taken, so an earlier photo is
    // never replaced, even by another game running at the same time. Where the folder
    // cannot hold hard links, a check followed by an atomic rename has to do.
    private static Path giveName(Path temp, Path folder, String stem) throws IOException {
        for (int n = 1; n <= 10000; n++) {
            Path target = folder.resolve(n == 1 ? stem + ".png" : stem + "-" + n + ".png");
            try {
                Files.createLink(target, temp);
                return target;
            } catch (FileAlreadyExistsException taken) {
                continue;
            } catch (IOException | UnsupportedOperationException noLinks) {
                if (Files.exists(target)) continue;
                Files.move(temp, target, StandardCopyOption.ATOMIC_MOVE);
                return target;
            }
        }
        throw new IOException("no free photo name for " + stem + " in " + folder);
    }

    private static void tell(String method, String detail) {
        try {
            report(method, detail);
        } catch (UnsatisfiedLinkError notBound) {
            System.err.println("twinday host: " + method + ": " + detail);
        }
    }

    private static void confirm(String method, boolean done) {
        try {
            answer(method, done);
        } catch (UnsatisfiedLinkError notBound) {
            System.err.println("twinday host: " + method + ": " + (done ? "done" : "not done") + " (no game to tell)");
        }
    }

    // Bound by the launcher: puts a host-did event into the game's trace.
    private static native void report(String method, String detail);
    // Bound by the launcher: the outcome of a request the game waits for (TakeCamera).
    private static native void answer(String method, boolean done);
}
