#pragma once

#include "TempDir.h"
#include "TestPki.h"
#include "crypto/RovuriroCryptoProvider.h"
#include "crypto/RovuriroError.h"

#include <QFile>

#include <dlfcn.h>

#include <memory>
#include <stdexcept>

// The bytes of a file ("" when it cannot be read).
inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A memory block over a byte array (which keeps the data).
inline TMemBlk Blk(QByteArray& bytes) { return TMemBlk{quint32(bytes.size()), reinterpret_cast<uint8_t*>(bytes.data())}; }

// A local session of the kind on a personal store of the keys and the local
// store given (the full store of the test PKI when none), made in dir.
inline std::unique_ptr<TRovuriroCryptoProvider> OpenLocal(const TempDir& dir, TPkiType kind, const QStringList& keys,
                                                          QString store = QString())
{
    const TestPki& pki = TestPki::instance();
    const QString name = keys.join(QLatin1Char('-')) + QStringLiteral("-") + QString::number(int(kind));
    if (store.isEmpty())
        store = pki.makeFullStore(dir.file(name + QStringLiteral(".pem")));
    const QString pse = pki.makePse(dir.file(name + QStringLiteral(".pse")), keys);
    auto cp = std::make_unique<TRovuriroCryptoProvider>(kind, true,
                                                        QString::fromUtf8(kind == pkiLegacy ? LEGACY_PROVIDER_PATH : PROVIDER_PATH));
    cp->InitializeLocal(pse, store, TTraceLineCallback(), 0, QString());
    return cp;
}

// The certificate of the test PKI decoded by the provider.
inline TRovuriroCertificatePtr PkiCertificate(TRovuriroCryptoProvider& cp, const QString& name)
{
    QByteArray der = ReadAll(TestPki::instance().cert(name));
    return TRovuriroCertificate::Create(&cp, Blk(der));
}

// What an ERovuriroError raised by the call carries (code 0 when none is raised).
struct RaisedError {
    quint32 code = 0;
    QString message;
    QString source;
};

template <class F>
RaisedError RovuriroErrorOf(F&& call)
{
    try {
        call();
    } catch (const ERovuriroError& e) {
        return RaisedError{e.ErrorCode(), e.message(), e.SourceName()};
    }
    return RaisedError{};
}

// The error code an ERovuriroError raised by the call carries (0 when none is raised).
template <class F>
quint32 RovuriroCodeOf(F&& call)
{
    return RovuriroErrorOf(std::forward<F>(call)).code;
}

// The fake provider library and its controls.
struct FakeProvider {
    void* handle = ::dlopen(FAKE_PROVIDER_PATH, RTLD_NOW | RTLD_LOCAL);
    FakeProvider()
    {
        if (handle == nullptr)
            throw std::runtime_error("no fake provider");
        call<void()>("FakeVcertReset")();
    }
    ~FakeProvider() { ::dlclose(handle); }
    template <class Fn>
    Fn* call(const char* name) const { return reinterpret_cast<Fn*>(::dlsym(handle, name)); }
    void setResult(const char* entry, quint32 code) const { call<void(const char*, uint32_t)>("FakeVcertSetResult")(entry, code); }
    // The result for the next `times` calls of the entry, then 0.
    void setResultTimes(const char* entry, quint32 code, int times) const
    {
        call<void(const char*, uint32_t, int)>("FakeVcertSetResultTimes")(entry, code, times);
    }
    int calls(const char* entry) const { return call<int(const char*)>("FakeVcertCalls")(entry); }
    void setVersion(quint16 major, quint16 minor, quint16 release, quint16 build) const
    {
        call<void(uint16_t, uint16_t, uint16_t, uint16_t)>("FakeVcertSetVersion")(major, minor, release, build);
    }
    void setStatuses(std::initializer_list<uint32_t> statuses) const
    {
        const std::vector<uint32_t> v(statuses);
        call<void(const uint32_t*, uint32_t)>("FakeVcertSetStatuses")(v.data(), uint32_t(v.size()));
    }
    int freedCerts() const { return call<int()>("FakeVcertFreedCerts")(); }
    int closedContexts() const { return call<int()>("FakeVcertClosedContexts")(); }
    // A local session of the fake library.
    static std::unique_ptr<TRovuriroCryptoProvider> openLocal()
    {
        auto cp = std::make_unique<TRovuriroCryptoProvider>(pkiRovuriro, true, QStringLiteral(FAKE_PROVIDER_PATH));
        cp->InitializeLocal(QStringLiteral("pse://signed/fake"), QStringLiteral("file://fake"), TTraceLineCallback(), 0,
                            QString());
        return cp;
    }
};
