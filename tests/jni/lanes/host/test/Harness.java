package lanes.host.test;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

import lanes.host.Native;

/**
 * The phone host library on a real JVM: the game runs behind lanes.host.Native
 * with fake activities as its host. Run it under -Xcheck:jni; it exits 1 when
 * a check fails.
 */
public final class Harness {
    private static int checks, failures;
    private static Path data;

    private static final String GIFT = "\uD83C\uDF81";  // outside the basic plane

    public static void main(String[] args) throws Exception {
        scenario("interstitial rule per platform", Harness::interstitialPerPlatform);
        scenario("rewarded continue round trip", Harness::rewardedContinue);
        scenario("the host's loop offer", Harness::loopOffer);
        scenario("a host that never answers", Harness::neverAnswers);
        scenario("focus from the host", Harness::hostFocus);
        scenario("text crosses as real UTF-8", Harness::unicodeBothWays);
        scenario("a host method that throws", Harness::throwingHost);
        scenario("a host without the methods", Harness::missingMethods);
        scenario("a host that re-enters the game", Harness::reentrantHost);
        scenario("messages from several threads while the game steps", Harness::threadedMessages);
        scenario("messages after stop, and a second start", Harness::afterStop);
        scenario("a flood of messages from six threads", Harness::messageFlood);
        System.out.println("jni harness: " + checks + " checks, " + failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    interface Body {
        void run() throws Exception;
    }

    private static void scenario(String name, Body body) {
        System.out.println("-- " + name);
        try {
            body.run();
        } catch (Throwable t) {
            failures++;
            System.out.println("FAIL: " + name + " ended with " + t);
            t.printStackTrace(System.out);
        } finally {
            stop();
        }
    }

    private static void check(boolean ok, String what) {
        checks++;
        if (!ok) {
            failures++;
            System.out.println("FAIL: " + what);
        }
    }

    private static void start(Object activity) throws IOException {
        data = Files.createTempDirectory("lanes-jni");
        Native.start(activity, data.toString(), 1);
    }

    private static void stop() {
        Native.stop();
        if (data == null) return;
        try (Stream<Path> all = Files.walk(data)) {
            all.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException e) {
            System.out.println("could not remove " + data + ": " + e);
        }
        data = null;
    }

    /** Every JSON line the lines printed. */
    private static List<Map<String, Object>> run(String lines) {
        List<Map<String, Object>> out = new ArrayList<>();
        for (String line : Native.script(lines).split("\n")) {
            if (line.isEmpty()) continue;
            Map<String, Object> j = Json.object(line);
            check(!j.containsKey("error"), "script line carried out: " + line);
            out.add(j);
        }
        return out;
    }

    /** The state after the lines. */
    private static Map<String, Object> dump(String lines) {
        List<Map<String, Object>> out = run(lines + "\ndump");
        return out.get(out.size() - 1);
    }

    @SuppressWarnings("unchecked")
    private static List<Object> list(Map<String, Object> j, String key) {
        return (List<Object>) j.get(key);
    }

    @SuppressWarnings("unchecked")
    private static List<String> hostCalls(Map<String, Object> d) {
        List<String> out = new ArrayList<>();
        for (Object o : list(d, "hostCalls")) {
            Map<String, Object> c = (Map<String, Object>) o;
            List<Object> a = (List<Object>) c.get("args");
            out.add(c.get("method") + (a.isEmpty() ? "" : "(" + a.get(0) + ")"));
        }
        return out;
    }

    private static long count(List<?> items, Object item) {
        return items.stream().filter(item::equals).count();
    }

    private static String lastOf(List<Object> l) {
        return l.isEmpty() ? "" : String.valueOf(l.get(l.size() - 1));
    }

    private static final String TO_GAME_OVER =
            "frames 2\ncall MenuManager.PushMenu HUDController\ncall MenuManager.PushMenu GameOver\nframes 1";

    // The game-over interstitial: a native advert instead on OPPO; any name
    // the game does not know (or none) leaves the first platform, VIVO.
    private static void interstitialPerPlatform() throws IOException {
        String[][] cases = {
            {"VIVO", "ADShowChaPing"}, {"MI", "ADShowChaPing"}, {"OPPO", "ADShowNative"},
            {"oppo", "ADShowChaPing"}, {null, "ADShowChaPing"},
        };
        for (String[] c : cases) {
            FakeActivity.platformName = c[0];
            FakeActivity host = new FakeActivity();
            start(host);
            Map<String, Object> d = dump(TO_GAME_OVER);
            String where = " on " + c[0];
            check(host.takeCalls().equals(List.of(c[1])), "the activity was asked for " + c[1] + where);
            check(hostCalls(d).equals(List.of(c[1])), "the dump shows " + c[1] + where);
            boolean oppo = "OPPO".equals(c[0]);
            check(list(d, "log").contains("OPPO平台插屏自动转化为原生") == oppo, "the OPPO note" + where);
            stop();
        }
        FakeActivity.platformName = "VIVO";
    }

    // A continue paid by a rewarded advert: the host answers from its own
    // thread; "Reward" continues the run, a failure does not.
    private static void rewardedContinue() throws Exception {
        FakeActivity.platformName = "VIVO";
        FakeActivity host = new FakeActivity();
        host.rewardAnswer = "Reward";
        start(host);
        final String toHit = "wait 1\nspawn Train 1 30\nwait 1.8";
        Map<String, Object> d = dump("frames 2\ncall MainMenuScreen.PlayButtonClicked\n" + toHit);
        check("GameOver".equals(d.get("runState")), "the run ended on the train");
        host.takeCalls();
        run("call GameOverPannel.RewardedBtnClick");
        host.awaitAnswers();
        check(host.takeCalls().equals(List.of("ADShowReward(Reward)")), "the activity was asked for a rewarded advert");
        d = dump("wait 0.5");
        check("Playing".equals(d.get("runState")), "the answer continued the run");
        check("HUDController".equals(lastOf(list(d, "stack"))), "back on the HUD");
        check(((Double) d.get("timeScale")) == 1.0, "time runs");
        check(hostCalls(d).contains("ADShowReward(Reward)"), "the dump shows the request");

        host.rewardAnswer = "user closed the advert: fail";
        d = dump("wait 2\nspawn Train 1 30\nwait 1.8");
        check("GameOver".equals(d.get("runState")), "the run ended again");
        run("call GameOverPannel.RewardedBtnClick");
        host.awaitAnswers();
        d = dump("wait 0.5");
        check("GameOver".equals(d.get("runState")), "a failed advert does not continue");
        check(((Double) d.get("timeScale")) == 1.0, "time runs after a failed advert");
    }

    // The host sends its loop offer from a thread of its own; the player takes
    // it on the bridge's dialog and the host's answer lets the game run again.
    private static void loopOffer() throws Exception {
        FakeActivity.platformName = "MI";
        FakeActivity host = new FakeActivity();
        host.rewardAnswer = "Reward";
        start(host);
        dump("frames 2");
        Thread offer = new Thread(() -> Native.sendMessage("AdEmpty", "ShowLoopDialog", ""));
        offer.start();
        offer.join();
        Map<String, Object> d = dump("frames 1\ncall AdEmpty.ADShowNative false");
        check(host.takeCalls().equals(List.of("ADShowNative", "ADShowNative")),
              "a native advert with the offer, and one not asked for outright on MI");
        run("drag 375 360 375 360");
        check(host.takeCalls().equals(List.of("ADShowReward(Reward)")), "yes on the loop dialog asks for the advert");
        host.awaitAnswers();
        d = dump("frames 1");
        check(((Double) d.get("timeScale")) == 1.0, "the answer lets the game run: " + d.get("timeScale"));
        FakeActivity.platformName = "VIVO";
    }

    // The host shows the advert the player agreed to, goes to the background and
    // comes back without a word: the game must not stand still for good.
    private static void neverAnswers() throws IOException {
        FakeActivity host = new FakeActivity();
        start(host);
        dump("frames 2\ncall AdEmpty.ShowRewardPanel 是否观看广告\nframes 1");
        Map<String, Object> d = dump("press Button_Yes\nfocus out\nframes 30");
        // The dialog's one-argument form asks at once, and yes asks again.
        check(host.takeCalls().equals(List.of("ADShowReward(Reward)", "ADShowReward(Reward)")),
              "the advert was asked for");
        check(((Double) d.get("timeScale")) == 0.0, "the game stands still while the advert plays");
        d = dump("focus in\nframes 1");
        check(((Double) d.get("timeScale")) == 1.0, "back in front, the game runs again");
    }

    // The same told through Native.focus, from the host's own threads as an
    // activity's lifecycle would: the run pauses on the way out, and the
    // advert the host never answered stops holding the game on the way back.
    private static void hostFocus() throws Exception {
        FakeActivity host = new FakeActivity();
        start(host);
        dump("frames 2\ncall MainMenuScreen.PlayButtonClicked\nwait 2.5");  // the loading panel has gone
        focusFromAnotherThread(false);
        Native.frame(1 / 60f);
        Map<String, Object> d = dump("frames 5");
        check(((Double) d.get("timeScale")) == 0.0, "focus lost: the run pauses");
        check(shownButtons(d).contains("ResumeButton"), "the pause panel waits for the player");
        check(!audible(d), "in the background nothing is heard");
        focusFromAnotherThread(true);
        Native.frame(1 / 60f);
        d = dump("press ResumeButton\nframes 2");
        check(((Double) d.get("timeScale")) == 0.0 && shownTexts(d).contains("3"),
              "back in front, the player resumes: a count first");
        d = dump("wait 2.4");
        check(((Double) d.get("timeScale")) == 1.0, "back in front, the player resumes");
        check(audible(d), "back in front the music is heard again");

        // In the menu, where nothing else holds the game still.
        d = dump("press PauseButton\nframes 2\npress HomeButton\nframes 3\n"
                 + "call AdEmpty.ShowRewardPanel 是否观看广告\nframes 1\npress Button_Yes\nframes 1");
        check("MainMenu".equals(d.get("screen")), "home in the main menu");
        check(host.takeCalls().contains("ADShowReward(Reward)"), "the advert was asked for");
        check(((Double) d.get("timeScale")) == 0.0, "the game stands still while the advert plays");
        focusFromAnotherThread(false);
        for (int i = 0; i < 30; i++) Native.frame(1 / 60f);
        d = dump("frames 1");
        check(((Double) d.get("timeScale")) == 0.0, "still, while the host is in front");
        // Out and back between two frames: the game hears both, in order.
        focusFromAnotherThread(false);
        focusFromAnotherThread(true);
        Native.frame(1 / 60f);
        d = dump("frames 1");
        check(((Double) d.get("timeScale")) == 1.0, "back in front, the game runs again: " + d.get("timeScale"));
    }

    // Six threads that send without pause: the inbox keeps a bounded number, the game
    // says once that it dropped the rest, and it goes on.
    private static void messageFlood() throws Exception {
        start(new FakeActivity());
        run("frames 2");
        List<Thread> senders = new ArrayList<>();
        for (int t = 0; t < 6; ++t) {
            Thread s = new Thread(() -> {
                for (int i = 0; i < 20000; ++i) Native.sendMessage("AdEmpty", "ReceiveRewardFromAndroid", "fail");
            });
            senders.add(s);
            s.start();
        }
        for (Thread s : senders) s.join();
        Native.frame(1.0f / 60);
        Map<String, Object> d = dump("frames 1");
        long full = list(d, "log").stream().filter(l -> String.valueOf(l).contains("the inbox was full")).count();
        check(full == 1, "the dropped messages are said once, not " + full + " times");
        check("MainMenu".equals(d.get("screen")), "the game goes on in the menu: " + d.get("screen"));
    }

    @SuppressWarnings("unchecked")
    private static boolean audible(Map<String, Object> d) {
        return Boolean.TRUE.equals(((Map<String, Object>) d.get("music")).get("audible"));
    }

    private static void focusFromAnotherThread(boolean hasFocus) throws InterruptedException {
        Thread t = new Thread(() -> Native.focus(hasFocus));
        t.start();
        t.join();
    }

    @SuppressWarnings("unchecked")
    private static List<String> shownTexts(Map<String, Object> d) {
        List<String> out = new ArrayList<>();
        for (Object o : list(d, "texts")) out.add(String.valueOf(((Map<String, Object>) o).get("text")));
        return out;
    }

    @SuppressWarnings("unchecked")
    private static List<String> shownButtons(Map<String, Object> d) {
        List<String> out = new ArrayList<>();
        for (Object o : list(d, "buttons")) {
            Map<String, Object> b = (Map<String, Object>) o;
            if (Boolean.TRUE.equals(b.get("shown"))) out.add(String.valueOf(b.get("name")));
        }
        return out;
    }

    // Chinese and a character outside the basic plane, both ways: game to host
    // through a host call's argument, host to game through a message's object name.
    @SuppressWarnings("unchecked")
    private static void unicodeBothWays() throws IOException {
        FakeActivity host = new FakeActivity();
        start(host);
        run("frames 2");
        host.takeCalls();
        Map<String, Object> d = dump("call AdEmpty.ADShowReward 奖励" + GIFT);
        check(host.takeCalls().equals(List.of("ADShowReward(奖励" + GIFT + ")")), "the host got the text as sent");
        Map<String, Object> call = (Map<String, Object>) list(d, "hostCalls").get(0);
        check(((List<Object>) call.get("args")).get(0).equals("奖励" + GIFT), "the dump carries the text back");
        String name = "广告" + GIFT + "\u00E9";
        Native.sendMessage(name, "ReceiveRewardFromAndroid", "Reward");
        d = dump("frames 1");
        String expected = "error: message ReceiveRewardFromAndroid for missing object '" + name + "' dropped";
        check(list(d, "log").contains(expected), "the game read the object name as sent: " + list(d, "log"));
    }

    private static void throwingHost() throws IOException {
        FakeActivity.platformName = "VIVO";
        ThrowingActivity host = new ThrowingActivity();
        start(host);
        Map<String, Object> d = dump(TO_GAME_OVER);
        check(host.takeCalls().equals(List.of("ADShowChaPing")), "the throwing method was called");
        String line = "error: host method ADShowChaPing() threw java.lang.IllegalStateException: interstitial service down";
        check(count(list(d, "log"), line) == 1, "one clear error line: " + list(d, "log"));
        d = dump("frames 10\ncall AdEmpty.ADShowReward Reward");
        check(host.takeCalls().equals(List.of("ADShowReward(Reward)")), "the host is still called after a throw");
        check(((Double) d.get("frame")) > 10, "the game went on");
    }

    private static void missingMethods() throws IOException {
        BareActivity host = new BareActivity();
        start(host);
        Map<String, Object> d = dump(TO_GAME_OVER);
        check(count(list(d, "log"), "error: the host has no public method ADShowChaPing()") == 1,
              "one error line for the missing method: " + list(d, "log"));
        check(host.privateCalls == 0, "a private method is not the host's");
        d = dump("call AdEmpty.ADShowReward Reward\nframes 2");
        check(count(list(d, "log"), "error: the host has no public method ADShowReward(String)") == 1,
              "one error line for the missing one-argument method");
        check(((Double) d.get("timeScale")) == 1.0, "a request that failed does not freeze the game");
        stop();

        start(new Object());
        d = dump("frames 2");
        check(list(d, "log").contains("error: the host has no static String field platformName"),
              "a host without platformName is one error line");
    }

    private static void reentrantHost() throws IOException {
        ReentrantActivity host = new ReentrantActivity();
        start(host);
        Map<String, Object> d = dump(TO_GAME_OVER);
        List<Object> log = list(d, "log");
        check(log.contains("error: Native.frame called from inside a host call; ignored"), "frame refused: " + log);
        check(log.contains("error: Native.stop called from inside a host call; ignored"), "stop refused");
        d = dump("frames 3");
        check("GameOver".equals(d.get("screen")), "the game is still there");
    }

    // Several host threads send thousands of messages while the game thread
    // steps: every one arrives once, whole, and in its thread's order.
    private static final int SENDERS = 4, EACH = 2000;
    private static final AtomicInteger stepped = new AtomicInteger();

    private static void threadedMessages() throws Exception {
        FakeActivity host = new FakeActivity();
        start(host);
        dump("frames 2");  // the start-up lines go with it
        List<Thread> senders = new ArrayList<>();
        for (int t = 0; t < SENDERS; t++) {
            final int id = t;
            senders.add(new Thread(() -> {
                for (int i = 0; i < EACH; i++) {
                    if (i % 10 == 9) {
                        Native.sendMessage("AdEmpty", "ReceiveRewardFromAndroid", "fail " + i);
                    } else {
                        Native.sendMessage("线程" + id + GIFT + "#" + i, "ReceiveRewardFromAndroid", "");
                    }
                    // Every hundred messages wait for a frame, so that the
                    // messages meet the game stepping, however fast either is.
                    if (i % 100 == 99) {
                        int seen = stepped.get();
                        while (stepped.get() == seen) Thread.yield();
                    }
                }
            }));
        }
        for (Thread t : senders) t.start();
        List<Object> log = new ArrayList<>();
        int frames = 0, dumpsWithMessages = 0;
        while (senders.stream().anyMatch(Thread::isAlive)) {
            Native.frame(1f / 60);
            stepped.incrementAndGet();
            if (++frames % 5 == 0) {
                List<Object> l = list(dump(""), "log");
                if (!l.isEmpty()) dumpsWithMessages++;
                log.addAll(l);
            }
        }
        for (Thread t : senders) t.join();
        log.addAll(list(dump("frames 1"), "log"));

        Pattern p = Pattern.compile("^error: message ReceiveRewardFromAndroid for missing object '线程(\\d)" + GIFT + "#(\\d+)' dropped$");
        int[] next = new int[SENDERS];
        int[] got = new int[SENDERS];
        boolean ordered = true;
        int other = 0;
        for (Object o : log) {
            Matcher m = p.matcher((String) o);
            if (!m.matches()) {
                if (other++ < 5) System.out.println("unexpected log line: " + o);
                continue;
            }
            int t = Integer.parseInt(m.group(1)), i = Integer.parseInt(m.group(2));
            if (i < next[t]) ordered = false;
            next[t] = i + 1;
            got[t]++;
        }
        for (int t = 0; t < SENDERS; t++)
            check(got[t] == EACH - EACH / 10, "thread " + t + ": " + got[t] + " of " + (EACH - EACH / 10) + " arrived");
        check(ordered, "each thread's messages arrived in its order");
        check(other == 0, other + " other log lines (a garbled message?)");
        check(frames >= EACH / 100 && dumpsWithMessages >= 2,
              "messages arrived while the game stepped (" + frames + " frames)");
        System.out.println(SENDERS * EACH + " messages from " + SENDERS + " threads over " + frames + " frames");
    }

    private static void afterStop() throws Exception {
        start(new FakeActivity());
        stop();
        Thread late = new Thread(() -> {
            for (int i = 0; i < 100; i++) Native.sendMessage("AdEmpty", "ReceiveRewardFromAndroid", "Reward");
        });
        late.start();
        late.join();
        Native.frame(1f / 60);
        String s = Native.script("dump");
        check(s.startsWith("{\"error\""), "no game after stop: " + s);
        FakeActivity host = new FakeActivity();
        start(host);
        Map<String, Object> d = dump("frames 2");
        check(list(d, "log").stream().noneMatch(l -> ((String) l).startsWith("error:")),
              "a fresh start sees none of the late messages: " + list(d, "log"));
    }
}
