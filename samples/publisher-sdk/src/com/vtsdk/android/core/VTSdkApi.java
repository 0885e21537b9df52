package com.vtsdk.android.core;

import com.vtsdk.android.bean.VTSdkPay;
import com.vtsdk.android.bean.VTSdkRole;
import com.vtsdk.android.bean.VTSdkState;
import com.vtsdk.android.bean.VTSdkUser;
import com.vtsdk.android.event.VTEventListener;
import tarmac.fakesdk.Script;

/** The fake publisher SDK's entry point: answers as scripted, each answer on a thread of its own. */
public final class VTSdkApi {
    private static final VTSdkApi instance = new VTSdkApi();
    private volatile VTEventListener listener;

    private VTSdkApi() {}

    public static VTSdkApi getInstance() {
        Script.record("getInstance");
        String mode = Script.get("instance", "ok");
        if (mode.equals("throw")) throw new IllegalStateException("publisher SDK not packaged");
        return mode.equals("null") ? null : instance;
    }

    public void setEventListener(VTEventListener listener) {
        Script.record("setEventListener");
        if (Script.get("setEventListener", "ok").equals("throw")) throw new IllegalArgumentException("listener refused");
        this.listener = listener;
    }

    private static VTSdkState state(String what, String mode) {
        String msg = Script.get("msg." + what, "ok");
        if (mode.equals("null-state")) return null;
        boolean success = mode.startsWith("success") || mode.equals("agree") || mode.equals("no-pay");
        return new VTSdkState(success, mode.equals("cancel"), msg);
    }

    /** How the answer looks: a held answer answers as "<what>.held" says (default: the success). */
    private String mode(String what, String fallback) {
        String mode = Script.get(what, fallback);
        return mode.equals("hold") ? Script.get(what + ".held", fallback) : mode;
    }

    /** When the answer comes: held, never, inside the game's call ("<what>.inline"), or now on a thread. */
    private String timing(String what) {
        String mode = Script.get(what, "");
        if (mode.equals("hold") || mode.equals("never")) return mode;
        return Script.get(what + ".inline", "false").equals("true") ? "inline" : "now";
    }

    public void showProtocol() {
        Script.record("showProtocol");
        final String mode = mode("protocol", "agree");
        final VTEventListener target = listener;
        if (target == null) return;  // no listener installed: nobody to answer
        Script.answer("protocol", timing("protocol"), new Runnable() {
            public void run() { target.onProtocolEnd(new VTSdkState(!mode.equals("decline"), false, Script.get("msg.protocol", "ok"))); }
        });
    }

    public void onInit() {
        Script.record("onInit");
        final String mode = mode("init", "success");
        final VTEventListener target = listener;
        if (target == null) return;  // no listener installed: nobody to answer
        Script.answer("init", timing("init"), new Runnable() {
            public void run() { target.onInitFinished(state("init", mode)); }
        });
    }

    public void onLogin() {
        Script.record("onLogin");
        final String mode = mode("login", "success");
        final VTEventListener target = listener;
        if (target == null) return;  // no listener installed: nobody to answer
        final VTSdkUser user = new VTSdkUser(Script.get("uid", "u-1001"), Script.get("token", "tok-secret"));
        Script.answer("login", timing("login"), new Runnable() {
            public void run() {
                boolean withUser = mode.equals("success") || mode.equals("fail-with-user");
                target.onLoginFinished(state("login", mode), withUser ? user : null);
            }
        });
    }

    public void onPay(final VTSdkPay pay) {
        Script.record("onPay:" + (pay == null ? "null" : pay.sets()));
        final String mode = mode("pay", "success");
        final VTEventListener target = listener;
        if (target == null) return;  // no listener installed: nobody to answer
        Script.answer("pay", timing("pay"), new Runnable() {
            public void run() { target.onPayFinished(state("pay", mode), mode.equals("no-pay") ? null : pay); }
        });
    }

    public void onUpRole(final VTSdkRole role) {
        Script.record("onUpRole:" + (role == null ? "null" : role.sets()));
        final String mode = mode("role", "success");
        final VTEventListener target = listener;
        if (target == null) return;  // no listener installed: nobody to answer
        Script.answer("role", timing("role"), new Runnable() {
            public void run() { target.onUpRoleFinished(state("role", mode), role); }
        });
    }

    public void onLogout() {
        Script.record("onLogout");
        final String mode = mode("logout", "success");
        final VTEventListener target = listener;
        if (target == null) return;  // no listener installed: nobody to answer
        Script.answer("logout", timing("logout"), new Runnable() {
            public void run() { target.onLogoutFinished(state("logout", mode)); }
        });
    }

    public void onExit() {
        Script.record("onExit");
        final String mode = mode("exit", "success");
        final VTEventListener target = listener;
        if (target == null) return;  // no listener installed: nobody to answer
        Script.answer("exit", timing("exit"), new Runnable() {
            public void run() { target.onExitFinished(state("exit", mode)); }
        });
    }
}
