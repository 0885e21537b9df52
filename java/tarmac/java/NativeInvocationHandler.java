package tarmac.java;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;

/**
 * The invocation handler behind every Java interface proxy of the bridge. {@code handle} is the key
 * of the C++ object in the bridge's registry; {@code invoke} is registered from C++.
 */
public final class NativeInvocationHandler implements InvocationHandler {
    private final long handle;

    public NativeInvocationHandler(long handle) {
        this.handle = handle;
    }

    @Override
    public native Object invoke(Object proxy, Method method, Object[] args) throws Throwable;
}
