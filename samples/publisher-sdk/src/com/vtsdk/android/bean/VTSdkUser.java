package com.vtsdk.android.bean;

import tarmac.fakesdk.Script;

/** The logged-in user; getters can be scripted to throw. */
public final class VTSdkUser {
    private final String uid;
    private final String token;

    public VTSdkUser(String uid, String token) {
        this.uid = uid;
        this.token = token;
    }

    public String getUid() {
        Script.record("getUid");
        if (Script.get("user.throwUid", "false").equals("true")) throw new IllegalStateException("uid unavailable");
        return uid;
    }

    public String getToken() {
        Script.record("getToken");
        if (Script.get("user.throwToken", "false").equals("true")) throw new IllegalStateException("token unavailable");
        return token;
    }
}
