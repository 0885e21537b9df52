package tarmac.test;

import java.util.concurrent.atomic.AtomicReference;

/** Targets for the bridge's tests: overloads, statics, a thrower, proxies called from Java threads. */
public class Helper {
    public static final String CONSTANT = "konst";
    private static volatile String last = "";

    public static String last() { return last; }

    public static Helper create() { return new Helper(); }

    public static String roundTrip(String s) { return s; }

    public static int codeUnits(String s) { return s == null ? -1 : s.length(); }

    public void take(String s) { last = "String:" + s; }
    public void take(int i) { last = "int:" + i; }
    public void take(long l) { last = "long:" + l; }
    public void take(Helper h) { last = "Helper:" + (h == this); }
    public void takeText(String s) { last = "text:" + (s == null ? "null" : s); }
    public void takeObject(Object o) { last = "object:" + (o == null ? "null" : o.getClass().getName() + "=" + o); }
    public void takeDouble(double d) { last = "double:" + d; }
    public void pair(boolean b, float f) { last = "pair:" + b + "," + f; }
    public void none() { last = "none"; }
    public String echo(String s) { last = "echo:" + s; return s; }
    public int length(String s) { last = "length:" + s.length(); return s.length(); }
    public void fail(String message) { throw new IllegalStateException(message); }

    /** Number of live threads with this name. */
    public static int threadCount(String name) {
        int count = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name)) count++;
        }
        return count;
    }

    /** Calls the greeter on a new Java thread; gives "ok" or "Class: message" of what it threw. */
    public static String greetOnNewThread(final Greeter g, final String who) throws InterruptedException {
        final AtomicReference<String> outcome = new AtomicReference<String>("ok");
        Thread t = new Thread(new Runnable() {
            public void run() {
                try {
                    g.greet(who);
                } catch (Throwable e) {
                    outcome.set(e.getClass().getName() + ": " + e.getMessage());
                }
            }
        }, "helper-greeter");
        t.start();
        t.join();
        return outcome.get();
    }

    /** toString, hashCode and equals of a proxy, as Java sees them. */
    public static String describe(Greeter g) {
        return g.toString() + "|" + (g.hashCode() == System.identityHashCode(g)) + "|" + g.equals(g) + "|"
            + g.equals("other");
    }

    /** Calls an unrouted method with a result: null must come back. */
    public static String unrouted(Greeter g) { return String.valueOf(g.name()); }
}
