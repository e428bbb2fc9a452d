/*
 * Keeps secrets in the keyring by turning libsecret's asynchronous calls into blocking ones with a
 * time limit. Get, Set and Remove each build a Call, start the libsecret function with its
 * attributes, and run its private main context in Wait until Finished has recorded the outcome in
 * a shared Operation. The Call must exist before the libsecret function starts, since the callback
 * is delivered to the context that is the thread's default at that moment. DefaultStore hands out
 * one such store unless a test has installed another.
 */
#include "secretstore.h"

#include "winutf.h"

#include <libsecret/secret.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

const SecretSchema* Schema()
{
    // SECRET_SCHEMA_NONE makes lookups match the schema name as well as the attributes, so items
    // kept under this name are not found once it is changed. The null entry ends the attribute
    // list.
    static const SecretSchema schema = {
        "com.tessaly.Glimmora.Setting",
        SECRET_SCHEMA_NONE,
        {
            { "section", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "name", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// One call to the Secret Service. The callback may come after the caller gave up, so the
// state it writes is shared with it.
struct Operation {
    std::atomic<bool> done { false };
    bool ok { false };
    std::string text;
};

enum class Kind { Lookup, Store, Clear };

struct Pending {
    std::shared_ptr<Operation> op;
    Kind kind;
};

// Takes over the Pending made by Call::Start and frees it however the call ended. A cancelled call
// arrives here too, with an error, and leaves ok false.
void Finished(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    Operation& op = *pending->op;
    GError* error = nullptr;
    switch (pending->kind) {
    case Kind::Lookup: {
        gchar* text = secret_password_lookup_finish(result, &error);
        // An empty secret comes back as a non-null empty string, so it counts as found; null means
        // none was kept or the call failed.
        op.ok = text != nullptr;
        if (text) {
            op.text = text;
            secret_password_free(text);
        }
        break;
    }
    case Kind::Store: op.ok = secret_password_store_finish(result, &error) && !error; break;
    case Kind::Clear:
        // FALSE without an error: there was nothing to remove.
        secret_password_clear_finish(result, &error);
        op.ok = error == nullptr;
        break;
    }
    if (error)
        g_error_free(error);
    // Set last, because Wait reads ok and text as soon as it sees done.
    op.done = true;
}

gboolean CancelOnTimeout(gpointer data)
{
    g_cancellable_cancel(static_cast<GCancellable*>(data));
    return G_SOURCE_REMOVE;
}

gboolean GiveUp(gpointer data)
{
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

// Runs one asynchronous libsecret call on a main context of this thread's own, so the call
// neither needs nor disturbs a main loop of the program, and cancels it after the time-out.
class Call {
public:
    Call(const std::u16string& section, const std::u16string& name)
        : m_section(win32::ToUtf8(section))
        , m_name(win32::ToUtf8(name))
        , m_context(g_main_context_new())
        , m_cancellable(g_cancellable_new())
        , m_attributes(g_hash_table_new(g_str_hash, g_str_equal))
    {
        // The table has no free functions and merely points into m_section and m_name, so both
        // must outlive it unchanged; a copied Call would share those pointers.
        g_hash_table_insert(m_attributes, const_cast<char*>("section"), m_section.data());
        g_hash_table_insert(m_attributes, const_cast<char*>("name"), m_name.data());
        g_main_context_push_thread_default(m_context);
    }

    ~Call()
    {
        g_main_context_pop_thread_default(m_context);
        g_hash_table_unref(m_attributes);
        g_object_unref(m_cancellable);
        g_main_context_unref(m_context);
    }

    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    GHashTable* Attributes() const { return m_attributes; }
    GCancellable* Cancellable() const { return m_cancellable; }
    const std::string& Name() const { return m_name; }

    gpointer Start(Kind kind) { return new Pending { m_op, kind }; }

    // Waits for the callback. After the time-out the call is cancelled; when even the
    // cancellation is not answered within the same time again, the call is abandoned.
    std::shared_ptr<Operation> Wait(unsigned timeoutMs)
    {
        bool gaveUp = false;
        GSource* cancel = g_timeout_source_new(timeoutMs);
        g_source_set_callback(cancel, CancelOnTimeout, m_cancellable, nullptr);
        g_source_attach(cancel, m_context);
        // With a time-out of 3000 ms, cancellation is requested at 3000 and the wait is given up
        // at 6000 if no callback has come by then.
        GSource* giveUp = g_timeout_source_new(2 * timeoutMs);
        g_source_set_callback(giveUp, GiveUp, &gaveUp, nullptr);
        g_source_attach(giveUp, m_context);
        while (!m_op->done && !gaveUp)
            g_main_context_iteration(m_context, TRUE);
        g_source_destroy(cancel);
        g_source_unref(cancel);
        // GiveUp writes to a local variable of this function, so its timer must be gone before the
        // return.
        g_source_destroy(giveUp);
        g_source_unref(giveUp);
        if (!m_op->done) {
            g_cancellable_cancel(m_cancellable);
            // A fresh Operation has ok false, so the caller sees a failure while a late callback
            // still writes to the old one.
            return std::make_shared<Operation>();
        }
        return m_op;
    }

private:
    std::string m_section;
    std::string m_name;
    GMainContext* m_context;
    GCancellable* m_cancellable;
    GHashTable* m_attributes;
    std::shared_ptr<Operation> m_op { std::make_shared<Operation>() };
};

} // namespace

LibSecretStore::LibSecretStore(unsigned timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

bool LibSecretStore::Get(const std::u16string& section, const std::u16string& name, std::u16string& value)
{
    Call call(section, name);
    secret_password_lookupv(Schema(), call.Attributes(), call.Cancellable(), Finished, call.Start(Kind::Lookup));
    auto op = call.Wait(m_timeoutMs);
    if (!op->ok)
        return false;
    // Assigned only on success, so a failed Get leaves the caller's text as it was.
    value = win32::FromUtf8(op->text);
    return true;
}

bool LibSecretStore::Set(const std::u16string& section, const std::u16string& name, const std::u16string& value)
{
    Call call(section, name);
    std::string label = "Glimmora: " + call.Name();
    std::string text = win32::ToUtf8(value);
    secret_password_storev(Schema(), call.Attributes(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(),
        call.Cancellable(), Finished, call.Start(Kind::Store));
    auto op = call.Wait(m_timeoutMs);
    return op->ok;
}

bool LibSecretStore::Remove(const std::u16string& section, const std::u16string& name)
{
    Call call(section, name);
    secret_password_clearv(Schema(), call.Attributes(), call.Cancellable(), Finished, call.Start(Kind::Clear));
    auto op = call.Wait(m_timeoutMs);
    return op->ok;
}

namespace secret {

namespace {
std::atomic<ISecretStore*> g_installed { nullptr };
} // namespace

ISecretStore& DefaultStore()
{
    if (ISecretStore* installed = g_installed.load())
        return *installed;
    // Built on the first call that finds no installed store, then kept for the rest of the
    // process.
    static LibSecretStore keyring;
    return keyring;
}

void SetDefaultStoreForTests(ISecretStore* store)
{
    g_installed = store;
}

} // namespace secret
