package tarmac.test;

public interface Greeter {
    void greet(String who);
    String name();
}
