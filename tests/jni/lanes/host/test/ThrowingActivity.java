package lanes.host.test;

/** A host whose interstitial service is down. */
public class ThrowingActivity extends FakeActivity {
    @Override
    public void ADShowChaPing() {
        record("ADShowChaPing");
        throw new IllegalStateException("interstitial service down");
    }
}
