package lanes.host.test;

/** A host that offers no advert method at all (a private one does not count). */
public class BareActivity {
    public static String platformName = "MI";
    int privateCalls;

    @SuppressWarnings("unused")
    private void ADShowChaPing() {
        privateCalls++;
    }
}
