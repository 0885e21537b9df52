package tarmac.fakesdk;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The test's remote control of the fake publisher SDK. Keys and their values:
 * <ul>
 * <li>"instance": "ok" (default), "null" (getInstance gives null), "throw" (getInstance throws)</li>
 * <li>"setEventListener": "ok" (default) or "throw"</li>
 * <li>"protocol": "agree" (default), "decline", "never", "hold"</li>
 * <li>"init", "logout", "exit", "role": "success" (default), "fail", "never", "hold", "null-state"</li>
 * <li>"login": "success" (default), "fail", "success-no-user", "fail-with-user", "never", "hold"</li>
 * <li>"pay": "success" (default), "fail", "cancel", "no-pay", "null-state", "never", "hold"</li>
 * <li>"uid", "token": the user's values (defaults "u-1001", "tok-secret"); "user.throwUid",
 * "user.throwToken", "pay.throwProductId": "true" makes that getter throw</li>
 * <li>"msg.&lt;answer&gt;": the message of that answer (default "ok")</li>
 * </ul>
 * "hold" keeps the answer until {@link #release} ("&lt;key&gt;.held" says how it answers then,
 * default the success);; every answer runs on a thread of its own, and
 * {@link #awaitIdle} waits until those threads have finished. "&lt;key&gt;.inline": "true" answers inside
 * the game's call instead, on the game's thread.
 */
public final class Script {
    private static final Map<String, String> settings = new HashMap<String, String>();
    private static final Map<String, Runnable> held = new HashMap<String, Runnable>();
    private static final List<String> calls = new ArrayList<String>();
    private static final List<Thread> threads = new ArrayList<Thread>();

    private Script() {}

    public static synchronized void reset() {
        settings.clear();
        held.clear();
        calls.clear();
    }

    public static synchronized void set(String key, String value) { settings.put(key, value); }

    public static synchronized String get(String key, String fallback) {
        String value = settings.get(key);
        return value == null ? fallback : value;
    }

    public static synchronized void record(String call) { calls.add(call); }

    /** Every call the game made, one a line, in order. */
    public static synchronized String calls() {
        StringBuilder out = new StringBuilder();
        for (String call : calls) out.append(call).append('\n');
        return out.toString();
    }

    /** Runs the answer on a new thread, or keeps it when the answer's mode is "hold". */
    public static void answer(String what, String mode, Runnable answer) {
        if (mode.equals("never")) return;
        if (mode.equals("inline")) {  // some SDKs answer inside the call, on the caller's thread
            answer.run();
            return;
        }
        if (mode.equals("hold")) {
            synchronized (Script.class) {
                held.put(what, answer);
            }
            return;
        }
        start(answer);
    }

    /** Sends a held answer now, on a thread of its own. Returns false when none is held. */
    public static boolean release(String what) {
        Runnable answer;
        synchronized (Script.class) {
            answer = held.remove(what);
        }
        if (answer == null) return false;
        start(answer);
        return true;
    }

    /** Waits until every answer thread started so far has finished. */
    public static void awaitIdle() throws InterruptedException {
        while (true) {
            Thread next;
            synchronized (Script.class) {
                if (threads.isEmpty()) return;
                next = threads.remove(0);
            }
            next.join();
        }
    }

    private static void start(Runnable answer) {
        Thread thread = new Thread(answer, "vtsdk-callback");
        synchronized (Script.class) {
            threads.add(thread);
        }
        thread.start();
    }
}
