package lanes.host.test;

import lanes.host.Native;

/** A host that tries to step and stop the game from inside a call the game makes. */
public class ReentrantActivity extends FakeActivity {
    @Override
    public void ADShowChaPing() {
        record("ADShowChaPing");
        Native.frame(1f / 60);
        Native.stop();
    }
}
