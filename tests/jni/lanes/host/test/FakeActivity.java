package lanes.host.test;

import java.util.ArrayList;
import java.util.List;

import lanes.host.Native;

/**
 * A host activity as a phone's would be, minus the adverts: it records every
 * call the game makes, and answers a rewarded request from a thread of its own
 * when told what to answer.
 */
public class FakeActivity {
    public static String platformName = "VIVO";

    private final List<String> calls = new ArrayList<>();
    /** What a rewarded request is answered with; null: no answer. */
    volatile String rewardAnswer;
    private final List<Thread> answers = new ArrayList<>();

    protected synchronized void record(String call) {
        calls.add(call);
    }

    synchronized List<String> takeCalls() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }

    /** Waits for every answer sent so far. */
    void awaitAnswers() throws InterruptedException {
        List<Thread> pending;
        synchronized (this) {
            pending = new ArrayList<>(answers);
            answers.clear();
        }
        for (Thread t : pending) t.join();
    }

    public void ADShowReward(String award) {
        record("ADShowReward(" + award + ")");
        String answer = rewardAnswer;
        if (answer == null) return;
        Thread t = new Thread(() -> Native.sendMessage("AdEmpty", "ReceiveRewardFromAndroid", answer));
        synchronized (this) {
            answers.add(t);
        }
        t.start();
    }

    public void ADShowKaiPing() { record("ADShowKaiPing"); }
    public void ADShowBanner() { record("ADShowBanner"); }
    public void ADShowNative() { record("ADShowNative"); }
    public void ADShowNative_IntervalTime() { record("ADShowNative_IntervalTime"); }
    public void ADShowNative_IntervalNumber() { record("ADShowNative_IntervalNumber"); }
    public void ADShowChaPing() { record("ADShowChaPing"); }
    public void ADShowQuit() { record("ADShowQuit"); }
    public void MoreExciting() { record("MoreExciting"); }
    public void ADShowMobileType() { record("ADShowMobileType"); }
    public void YinSiZhengCe() { record("YinSiZhengCe"); }
    public void DisableShowBanner() { record("DisableShowBanner"); }
    public void EnableShowBanner() { record("EnableShowBanner"); }
    public void DestroyNativeAd() { record("DestroyNativeAd"); }
}
