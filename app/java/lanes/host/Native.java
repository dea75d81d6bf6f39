package lanes.host;

/**
 * The game behind JNI, for the host application of a phone (and for tests on
 * a JVM). Start, frame, script and stop belong to the game thread; messages
 * and focus changes may come from any thread and are handled on the game
 * thread at the next frame.
 */
public final class Native {
    static {
        System.loadLibrary("lanes_jni");
    }

    private Native() {}

    /**
     * Starts the game with {@code activity} as its host: host calls go to its
     * public void methods by name, and its class's public static String field
     * "platformName" names the platform. Saves live in {@code dataDir}. A game
     * already running is stopped first. Throws IllegalStateException when the
     * game cannot start.
     */
    public static native void start(Object activity, String dataDir, long seed);

    /** One frame of {@code seconds} on the calling (game) thread. */
    public static native void frame(float seconds);

    /** A text message for a named scene object, as the host answers; any thread. */
    public static native void sendMessage(String object, String method, String text);

    /**
     * The activity lost ({@code false}) or regained ({@code true}) the
     * window's focus, as on going to the background and coming back; any
     * thread. The game hears of it at the next frame: a run pauses, and a
     * rewarded advert the host took and never answered no longer holds the
     * game still once it is back in front.
     */
    public static native void focus(boolean hasFocus);

    /** Carries out scenario-driver lines and returns the lines they printed. */
    public static native String script(String lines);

    /** Ends the game; saves were written as they happened. */
    public static native void stop();
}
