// A host activity whose every method reports that it ran and then throws, as a broken
// host might. The game must log the exception, clear it and carry on.
package com.vorlent.plumtikabloom.test;

public final class ThrowingActivity {
    private ThrowingActivity() {}

    public static void IntertialCall() { fail("IntertialCall"); }
    public static void IntertialCall_Video() { fail("IntertialCall_Video"); }
    public static void MoreGame1() { fail("MoreGame1"); }
    public static void MoreGame2() { fail("MoreGame2"); }
    public static void MoreGame3() { fail("MoreGame3"); }
    public static void MoreGame4() { fail("MoreGame4"); }
    public static void MoreGame() { fail("MoreGame"); }
    public static void BannerHide() { fail("BannerHide"); }
    public static void TakeCamera() { fail("TakeCamera"); }
    public static void PostOnFaceBook() { fail("PostOnFaceBook"); }
    public static void PostOnTwitter() { fail("PostOnTwitter"); }
    public static void PostOnEmail() { fail("PostOnEmail"); }

    private static void fail(String method) {
        report(method, "about to throw");
        throw new IllegalStateException(method + " broke");
    }

    private static native void report(String method, String detail);
}
