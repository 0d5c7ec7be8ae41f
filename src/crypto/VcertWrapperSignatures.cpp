// The crypto wrapper: signing, checking, and moving signatures into and out of files.
#include "crypto/VcertWrapper.h"

#include "core/files/FileUtils.h"
#include "core/text/CodePages.h"
#include "crypto/VcertFiles.h"
#include "crypto/VcertTrace.h"

#include <QFile>

// Writes a detached signature, by default next to the file with the extension .SGN. An existing
// signature file is either extended or discarded, depending on KeepExistingSign.
void TVcertWrapper::SignFile(const QString& FileName, bool KeepExistingSign, const QString& SignFileName,
                             bool AddSignCertificate, bool StreamSigning)
{
    const QString signFile = SignFileName.isEmpty() ? ChangeFileExt(FileName, QStringLiteral(".SGN")) : SignFileName;
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("SignFile"));
    QString output = signFile;
    QString addTo;
    if (KeepExistingSign && QFile::exists(signFile)) {
        addTo = signFile;
        // The old signature file is an input to this call, so the new one is written under another
        // name and swapped in only after signing succeeds. A failure leaves the old signatures as
        // they were.
        output = GetUniqueFileName(signFile);
    } else {
        QFile::remove(signFile);
    }
    try {
        cp.SignFile(true, FileName, output, true, addTo, AddSignCertificate, StreamSigning);
    } catch (...) {
        // Only the temporary name is cleaned up; when output is signFile itself, nothing is
        // removed here.
        if (output != signFile)
            QFile::remove(output);
        throw;
    }
    if (output != signFile) {
        QFile::remove(signFile);
        ReplaceFile(output, signFile);
    }
}

// Puts data and signature into one file. With an empty SignedFileName the result goes to a
// temporary file that then takes the place of FileName.
void TVcertWrapper::SignFileAttached(const QString& FileName, const QString& SignedFileName)
{
    if (FileName.isEmpty())
        throw EAssertionFailed(QStringLiteral("Assertion failure"));
    const QString output = SignedFileName.isEmpty() ? UniqueTempFileName(QStringLiteral("sign.tmp")) : SignedFileName;
    DefaultProvider(QStringLiteral("SignFileAttached")).SignFile(true, FileName, output, false, QString(), false, false);
    if (SignedFileName.isEmpty()) {
        // Reached only if signing did not throw, so a failed attempt leaves the source file in
        // place.
        QFile::remove(FileName);
        ReplaceFile(output, FileName);
    }
}

void TVcertWrapper::UnlockOwnKey(const QString& Password)
{
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("UnlockOwnKey"));
    const TCertId id = cp.CertId();
    QByteArray password = UnicodeToAnsi(Password);
    const TMemBlk block{quint32(password.size()), reinterpret_cast<uint8_t*>(password.data())};
    const quint32 code = cp.Api().VCERT_Authorize(cp.Context(), &id, CRSRV_FUNC_SIGN, &block);
    // Overwrites the converted password before the code is checked, because CheckVCert may throw
    // and would skip this line.
    password.fill('\0');
    CheckVCert(code);
}

int TVcertWrapper::CheckFileSign(const QString& FileName, const QString& SignFileName)
{
    // Clears the previous outcome first, so that SignCount() below reflects this check alone. The
    // other two checks start the same way.
    DropLastResults();
    VcertTrace(VcertTraceLevel, QStringLiteral("Вызвана CheckFileSign(%s, %s)"), {FileName, SignFileName});
    const QString signFile = SignFileName.isEmpty() ? ChangeFileExt(FileName, QStringLiteral(".SGN")) : SignFileName;
    DefaultProvider(QStringLiteral("CheckFileSign")).VerifyFile(FLastVerifyResults, signFile, FileName, false);
    VcertTrace(VcertTraceLevel, QStringLiteral("CheckFileSign.Result = %d"), {SignCount()});
    return SignCount();
}

int TVcertWrapper::CheckFileSignAttached(const QString& FileName)
{
    DropLastResults();
    // The signed file goes in the signature's place and the data name stays empty, since both are
    // in one file.
    DefaultProvider(QStringLiteral("CheckFileSignAttached")).VerifyFile(FLastVerifyResults, FileName, QString(), false);
    return SignCount();
}

int TVcertWrapper::CheckMemSign(const TMemBlk& MemIn, const TMemBlk& SignIn)
{
    DropLastResults();
    // VerifyMem takes a non-const pointer to the data block, so it gets a copy of the descriptor.
    // The bytes themselves are still the caller's.
    TMemBlk data = MemIn;
    DefaultProvider(QStringLiteral("CheckMemSign")).VerifyMem(FLastVerifyResults, SignIn, &data, false);
    return SignCount();
}

int TVcertWrapper::InternalGetSignCount(const QString& FileName)
{
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("InternalGetSignCount"));
    const QByteArray file = UnicodeToAnsi(FileName);
    TSignedInfoResult info{0, 0, nullptr};
    const quint32 code = cp.Api().VCERT_SignedInfoFile(cp.Context(), file.constData(), &info);
    // A file without signatures is an ordinary answer here and gives 0; other failures go to
    // CheckVCert.
    if (code == VCERT_E_NO_SIGNATURES)
        return 0;
    CheckVCert(code, QStringLiteral("InternalGetSignCount"));
    // Read before the result structure is handed back to the provider to be freed.
    const int count = int(info.count);
    cp.Api().VCERT_FreeSignedInfoResult(cp.Context(), &info);
    return count;
}

int TVcertWrapper::GetFileAttachedSignCount(const QString& FileName) { return InternalGetSignCount(FileName); }

// Splits a signed file into data and signature. With an empty DestFileName the data first goes to
// a temporary file, which then replaces the signed file.
void TVcertWrapper::DetachFileSign(const QString& FileName, const QString& SignFileName, const QString& DestFileName)
{
    const QString signFile = SignFileName.isEmpty() ? ChangeFileExt(FileName, QStringLiteral(".SGN")) : SignFileName;
    const QString dest = DestFileName.isEmpty() ? UniqueTempFileName(FileNameOf(FileName)) : DestFileName;
    QFile::remove(signFile);
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("DetachFileSign"));
    const QByteArray in = UnicodeToAnsi(FileName), data = UnicodeToAnsi(dest), sign = UnicodeToAnsi(signFile);
    auto detach = [&] { return cp.Api().VCERT_DetachSignFile(cp.Context(), in.constData(), data.constData(), sign.constData()); };
    quint32 code = detach();
    // The provider may still hold the file: it is tried again, a while later.
    for (int retry = 0; code == VCERT_E_FILE_BUSY && retry < 10; ++retry) {
        QFile::remove(dest);
        QFile::remove(signFile);
        FPause(100);
        code = detach();
    }
    TakeOutput(code, dest, DestFileName.isEmpty() ? FileName : QString());
}

// The reverse of DetachFileSign, with the same default names and the same replacement of FileName
// when no destination is given.
void TVcertWrapper::AttachFileSign(const QString& FileName, const QString& SignFileName, const QString& DestFileName)
{
    const QString signFile = SignFileName.isEmpty() ? ChangeFileExt(FileName, QStringLiteral(".SGN")) : SignFileName;
    const QString dest = DestFileName.isEmpty() ? UniqueTempFileName(FileNameOf(FileName)) : DestFileName;
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("AttachFileSign"));
    const QByteArray in = UnicodeToAnsi(FileName), sign = UnicodeToAnsi(signFile), out = UnicodeToAnsi(dest);
    TakeOutput(cp.Api().VCERT_AttachSignFile(cp.Context(), in.constData(), sign.constData(), out.constData()), dest,
               DestFileName.isEmpty() ? FileName : QString());
}

// Finishes an operation that wrote to output. A non-empty replaced means output is temporary: it
// is deleted on failure and takes over that name on success. An empty one means the caller chose
// the destination, and the file is left alone either way.
void TVcertWrapper::TakeOutput(quint32 code, const QString& output, const QString& replaced)
{
    try {
        CheckVCert(code);
    } catch (...) {
        if (!replaced.isEmpty())
            QFile::remove(output);
        throw;
    }
    if (!replaced.isEmpty()) {
        // The original is deleted only once the code has passed the check.
        QFile::remove(replaced);
        ReplaceFile(output, replaced);
    }
}
