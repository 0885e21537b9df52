package com.vtsdk.android.bean;

import java.util.ArrayList;
import java.util.List;

/** The role bean. Each setter records what it was called with, in order. */
public final class VTSdkRole {
    public enum Event { online, create, levelUp, offline, other, unknown }

    public enum Gender { male, female, unknown }

    private final List<String> sets = new ArrayList<String>();

    public VTSdkRole() {}

    private VTSdkRole put(String name, Object value) {
        sets.add(name + "=" + value);
        return this;
    }

    public VTSdkRole setRoleId(String v) { return put("setRoleId", v); }
    public VTSdkRole setRoleName(String v) { return put("setRoleName", v); }
    public VTSdkRole setServerId(String v) { return put("setServerId", v); }
    public VTSdkRole setServerName(String v) { return put("setServerName", v); }
    public VTSdkRole setRoleLevel(String v) { return put("setRoleLevel", v); }
    public VTSdkRole setBalance(String v) { return put("setBalance", v); }
    public VTSdkRole setCreateTime(String v) { return put("setCreateTime", v); }
    public VTSdkRole setPartyId(String v) { return put("setPartyId", v); }
    public VTSdkRole setPartyName(String v) { return put("setPartyName", v); }
    public VTSdkRole setVipLevel(String v) { return put("setVipLevel", v); }
    public VTSdkRole setRolePower(String v) { return put("setRolePower", v); }
    public VTSdkRole setProfession(String v) { return put("setProfession", v); }
    public VTSdkRole setRoleEvent(Event v) { return put("setRoleEvent", v); }
    public VTSdkRole setGender(Gender v) { return put("setGender", v); }

    /** The setter calls, joined with "|". */
    public String sets() {
        StringBuilder out = new StringBuilder();
        for (int i = 0; i < sets.size(); ++i) out.append(i == 0 ? "" : "|").append(sets.get(i));
        return out.toString();
    }
}
