package com.vtsdk.android.event;

import com.vtsdk.android.bean.VTSdkPay;
import com.vtsdk.android.bean.VTSdkRole;
import com.vtsdk.android.bean.VTSdkState;
import com.vtsdk.android.bean.VTSdkUser;

/** The listener the game installs; the fake SDK calls it on threads of its own. */
public interface VTEventListener {
    void onProtocolEnd(VTSdkState state);
    void onInitFinished(VTSdkState state);
    void onLoginFinished(VTSdkState state, VTSdkUser user);
    void onPayFinished(VTSdkState state, VTSdkPay pay);
    void onUpRoleFinished(VTSdkState state, VTSdkRole role);
    void onLogoutFinished(VTSdkState state);
    void onExitFinished(VTSdkState state);
}
