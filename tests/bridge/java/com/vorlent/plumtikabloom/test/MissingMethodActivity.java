// A host activity that has none of the twelve static ()V methods the game calls. A few
// near misses (an argument, an instance method, a return value) make sure the bridge
// matches the exact signature, not just the name.
package com.vorlent.plumtikabloom.test;

public final class MissingMethodActivity {
    private MissingMethodActivity() {}

    public static void TakeCamera(String path) { report("TakeCamera", "near miss with an argument called"); }
    public void IntertialCall() { report("IntertialCall", "near miss instance method called"); }
    public static int BannerHide() { report("BannerHide", "near miss returning int called"); return 0; }

    private static native void report(String method, String detail);
}
