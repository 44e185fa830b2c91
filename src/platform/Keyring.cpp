#include "platform/Keyring.h"

// GLib's headers name a struct member "signals", a word Qt defines as a
// macro; this file may share a translation unit with Qt's.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>

namespace platform {

namespace {

// Items are generic passwords, found by "service" and "account" alone: the
// schema's name is written into an item but not asked for, so an item that
// secret-tool or another program made under the same two attributes is the
// same item.
const SecretSchema* keyringSchema() {
    static const SecretSchema schema = {"org.freedesktop.Secret.Generic",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {
                                            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

struct KeyringErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using KeyringError = std::unique_ptr<GError, KeyringErrorFree>;

KeyringFault keyringFault(GError* raw) {
    KeyringFault f;
    if (!raw) return f;
    // A Secret Service's own error arrives as "GDBus.Error:<name>: <text>";
    // the operator reads the text.
    g_dbus_error_strip_remote_error(raw);
    f.message = raw->message ? raw->message : "";
    f.domain = g_quark_to_string(raw->domain);
    f.code = raw->code;
    return f;
}

// libsecret keeps one Secret Service proxy for the process, on GLib's shared
// session-bus connection. That connection ends the process when its bus goes
// away: a session bus that restarts or dies mid-show must cost the keyring,
// not the show, so that is switched off. The proxy is made here, on the
// caller's own thread, before any password call: one made inside a password
// call would belong to that call's private loop, and could never be let go.
// Opening a session is a call the Secret Service must answer, so this also
// tells whether one is there at all.
std::optional<KeyringFault> keyringService() {
    for (int attempt = 0;; ++attempt) {
        GError* raw = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
        KeyringError error(raw);
        bool closed = false;
        if (service) {
            if (GDBusConnection* bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(service))) {
                g_dbus_connection_set_exit_on_close(bus, FALSE);
                closed = g_dbus_connection_is_closed(bus);
            }
            g_object_unref(service);
        }
        // The bus this process knew has gone: let go of the proxy once and
        // ask again. GLib opens the bus anew only once nothing holds the old
        // connection any more; until then the keyring says it is not there.
        if (closed && attempt == 0) {
            secret_service_disconnect();
            continue;
        }
        if (error) return keyringFault(error.get());
        if (!service || closed) return KeyringFault{"no Secret Service answered", {}, 0};
        return std::nullopt;
    }
}

// Whether the Secret Service holds an item under the attributes, locked or
// not. Asked over D-Bus (SearchItems) rather than through libsecret's
// search, which makes an object per item found and, for a locked one, never
// lets go of it.
bool keyringStillThere(const KeyringItem& item, std::optional<KeyringFault>& fault) {
    GError* raw = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw);
    if (!service) {
        KeyringError error(raw);
        fault = error ? keyringFault(error.get()) : KeyringFault{"no Secret Service answered", {}, 0};
        return false;
    }
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "service", item.service.c_str());
    g_variant_builder_add(&attributes, "{ss}", "account", item.account.c_str());
    GVariant* found =
        g_dbus_proxy_call_sync(G_DBUS_PROXY(service), "SearchItems", g_variant_new("(a{ss})", &attributes),
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw);
    g_object_unref(service);
    KeyringError error(raw);
    if (!found) {
        fault = error ? keyringFault(error.get()) : KeyringFault{"the keyring did not answer", {}, 0};
        return false;
    }
    GVariant* unlocked = nullptr;
    GVariant* locked = nullptr;
    g_variant_get(found, "(@ao@ao)", &unlocked, &locked);
    const bool any = g_variant_n_children(unlocked) + g_variant_n_children(locked) > 0;
    g_variant_unref(unlocked);
    g_variant_unref(locked);
    g_variant_unref(found);
    return any;
}

}  // namespace

namespace keyring {

std::optional<KeyringFault> unavailable() { return keyringService(); }

KeyringRead read(const KeyringItem& item) {
    if (auto fault = keyringService()) return {std::nullopt, fault};
    GError* raw = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(
        keyringSchema(), nullptr, &raw, "service", item.service.c_str(), "account", item.account.c_str(), nullptr);
    KeyringError error(raw);
    KeyringRead out;
    if (error) out.fault = keyringFault(error.get());
    if (value) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        out.secret = std::string(bytes, length);
        secret_value_unref(value);
    }
    return out;
}

std::optional<KeyringFault> write(const KeyringItem& item, const std::string& label, const std::string& secret) {
    if (auto fault = keyringService()) return fault;
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    GError* raw = nullptr;
    // libsecret asks the keyring to replace an item with the same
    // attributes: the old password stays until the new one is in.
    const gboolean kept = secret_password_store_binary_sync(keyringSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                            value, nullptr, &raw, "service", item.service.c_str(),
                                                            "account", item.account.c_str(), nullptr);
    secret_value_unref(value);
    KeyringError error(raw);
    if (error) return keyringFault(error.get());
    // Refused without a reason: an unlock prompt dismissed.
    if (!kept) return KeyringFault{"the keyring did not keep it (it stayed locked)", {}, 0};
    return std::nullopt;
}

std::optional<KeyringFault> erase(const KeyringItem& item) {
    if (auto fault = keyringService()) return fault;
    GError* raw = nullptr;
    secret_password_clear_sync(keyringSchema(), nullptr, &raw, "service", item.service.c_str(), "account",
                               item.account.c_str(), nullptr);
    KeyringError error(raw);
    if (error) return keyringFault(error.get());
    // A clear that removed nothing says nothing of why: there was no item,
    // or its collection stayed locked. Only the second is a failure, so look,
    // asking the Secret Service itself (it lists locked items apart, and
    // nothing needs unlocking to be listed).
    std::optional<KeyringFault> searchFault;
    const bool still = keyringStillThere(item, searchFault);
    if (searchFault) return searchFault;
    if (still) return KeyringFault{"the keyring is locked, and the password is still in it", {}, 0};
    return std::nullopt;
}

}  // namespace keyring
}  // namespace platform
