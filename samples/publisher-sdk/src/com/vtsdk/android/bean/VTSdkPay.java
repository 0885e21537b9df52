package com.vtsdk.android.bean;

import java.util.ArrayList;
import java.util.List;
import tarmac.fakesdk.Script;

/** The payment bean. Each setter records what it was called with, in order. */
public final class VTSdkPay {
    private final List<String> sets = new ArrayList<String>();
    private String productId;
    private String extInfo;

    public VTSdkPay() {}

    private VTSdkPay put(String name, Object value) {
        sets.add(name + "=" + value);
        return this;
    }

    public VTSdkPay setExtInfo(String v) { extInfo = v; return put("setExtInfo", v); }
    public VTSdkPay setProductId(String v) { productId = v; return put("setProductId", v); }
    public VTSdkPay setProductName(String v) { return put("setProductName", v); }
    public VTSdkPay setProductDesc(String v) { return put("setProductDesc", v); }
    public VTSdkPay setProductCount(String v) { return put("setProductCount", v); }
    public VTSdkPay setProductPrice(int v) { return put("setProductPrice", v); }
    public VTSdkPay setCurrencyName(String v) { return put("setCurrencyName", v); }
    public VTSdkPay setExchangeRate(String v) { return put("setExchangeRate", v); }
    public VTSdkPay setRoleId(String v) { return put("setRoleId", v); }
    public VTSdkPay setRoleName(String v) { return put("setRoleName", v); }
    public VTSdkPay setServerId(String v) { return put("setServerId", v); }
    public VTSdkPay setServerName(String v) { return put("setServerName", v); }

    public String getProductId() {
        if (Script.get("pay.throwProductId", "false").equals("true")) throw new IllegalStateException("no product");
        return productId;
    }

    public String getExtInfo() { return extInfo; }

    /** The setter calls, joined with "|". */
    public String sets() {
        StringBuilder out = new StringBuilder();
        for (int i = 0; i < sets.size(); ++i) out.append(i == 0 ? "" : "|").append(sets.get(i));
        return out.toString();
    }
}
