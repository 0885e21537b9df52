package com.vtsdk.android.bean;

/** The result state the fake SDK hands to every listener callback. */
public final class VTSdkState {
    private final boolean success;
    private final boolean cancel;
    private final String msg;

    public VTSdkState(boolean success, boolean cancel, String msg) {
        this.success = success;
        this.cancel = cancel;
        this.msg = msg;
    }

    public boolean isSuccess() { return success; }
    public boolean isCancel() { return cancel; }
    public String getMsg() { return msg; }
}
