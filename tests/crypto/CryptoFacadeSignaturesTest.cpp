// The crypto facade's signatures: signing and checking files, memory blocks and
// strings, the reports, the revocation modes, hashing and the shared dialog.
#include "FacadeTestSupport.h"

#include "CryptoTestSupport.h"
#include "ErrorOf.h"
#include "ScopedEnv.h"
#include "core/data/DataSet.h"
#include "crypto/VcertWrapper.h"
#include "documents/ports/ChooseOneOf.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Signs files, memory blocks and strings through the facade and compares the results with the
// reports, the warnings and the files left in the work folder. Open prepares a profile and a
// revocation mode and then initialises, since both are read at that moment. Calls with false act
// for the program and take file names; calls with true take the next entry of windows.openAnswers,
// in the order it was pushed, and tell the user the outcome. Other keys, thin certificate stores,
// missing revocation lists and a password-protected key supply the cases that fail.
const QString kRefreshFailure =
    QStringLiteral("Ошибка при обновлении Списка Отозванных Сертификатов\rСообщение об ошибке ПКЗИ СЭД БРАСК:\r\r");

class CryptoFacadeSignatures : public CryptoFacadeTest
{
protected:
    // A session of the participant's 2001 key (its store as given, the full one when none).
    void Open(const QStringList& storeCerts = {}, const QStringList& storeCrls = {},
              const QString& crlMode = QStringLiteral("1"))
    {
        UseProfile(QStringLiteral("own"), {QStringLiteral("p2001")}, storeCerts, storeCrls);
        SetCrlMode(crlMode);
        Facade().Initialize(true, false);
        ASSERT_TRUE(Facade().Initialized());
    }
    // Gives the path, and writing the same name again replaces the content. A second Data() with
    // the same arguments therefore yields the same file, which lets the tests use it in expected
    // texts too.
    QString Data(const QString& name = QStringLiteral("order.xml"), const QByteArray& body = "<order n=\"1\"/>")
    {
        return work.write(name, body);
    }
    // Fetches the result of each signature without showing anything. The array stays empty if the
    // checks could not be made.
    TSignCheckArray Checks(const QString& file, bool attached = false)
    {
        TSignCheckArray checks;
        Facade().GetFileSignChecks(file, checks, attached);
        return checks;
    }
    // The signature of the file by another key of the test PKI, added to its ".SGN".
    void SignByOther(const QString& file, const QString& key)
    {
        // A provider of its own, apart from the facade's session, so the file can carry a
        // signature by a key the facade does not have open.
        const std::unique_ptr<TRovuriroCryptoProvider> cp = OpenLocal(keys, pkiRovuriro, {key});
        const QString sign = TCryptoManager::DetachedSignFile(file);
        // The result goes to another file first, because the existing signature file is read
        // during the same call and its signatures are carried over into the new one.
        const QString output = work.file(QStringLiteral("other.sgn"));
        // The signer's certificate travels with the signature, so that a check
        // knows whose it is and can find it revoked.
        cp->SignFile(true, file, output, true, QFileInfo::exists(sign) ? sign : QString(), true, false);
        // QFile::rename does not overwrite an existing file, so the old signature file has to go
        // first.
        QFile::remove(sign);
        QFile::rename(output, sign);
    }
    static QByteArray Bytes(const QString& file) { return ReadAll(file); }
    // A session (revocation mode 0) on a store whose foreign CA names a
    // revocation list that is not there, so that no refresh succeeds.
    void OpenOnAStoreLackingAList()
    {
        // The store holds the foreign CA and its certificate, but the lists opened below are those
        // of the other two CAs. Mode "0" leaves the lists alone at initialisation, so the session
        // opens and the refresh fails later, when a test asks for it.
        const QStringList store{QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("strangerca"),
                                QStringLiteral("stranger"), QStringLiteral("p2001")};
        Open(store, {QStringLiteral("root2001"), QStringLiteral("ca2012")}, QStringLiteral("0"));
    }
};

TEST_F(CryptoFacadeSignatures, TwoDetachedSignaturesAreValidAndNumberedFromZero)
{
    Open();
    const QString file = Data();

    Facade().SignFile(file, false);
    // The second signature joins the first in order.SGN instead of replacing it, hence two checks
    // below.
    Facade().SignFile(file, false);

    EXPECT_TRUE(QFileInfo::exists(work.file(QStringLiteral("order.SGN"))));
    const TSignCheckArray checks = Checks(file);
    ASSERT_EQ(checks.size(), 2u);
    const QString subject = Subject(QStringLiteral("p2001"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(checks[size_t(i)].Number, i);
        // Status 0 stands for a valid signature; the failing cases in this fixture compare against
        // it.
        EXPECT_EQ(checks[size_t(i)].Status, 0u);
        EXPECT_EQ(checks[size_t(i)].Subject, subject);
        EXPECT_EQ(checks[size_t(i)].SignerName, QStringLiteral("Иванов Иван Иванович"));
        EXPECT_FALSE(checks[size_t(i)].KeyId.isEmpty());
    }
    EXPECT_TRUE(Facade().CheckFileSign(file, false));
    EXPECT_TRUE(Texts().isEmpty());

    // Through the dialog: the same file, its box ticked for a detached signature.
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{file, true});
    EXPECT_TRUE(Facade().CheckFileSign(QString(), true));
    // The whole report in one pattern: three lines per signature parted by a carriage return, an
    // empty line between signatures, the numbers 0 and 1 and the time marked GMT.
    const QRegularExpression report(QStringLiteral(
        "^0\\. (.+) - Иванов Иван Иванович\rДата \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d GMT\rПодпись верна\r\r"
        "1\\. (.+) - Иванов Иван Иванович\rДата \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d GMT\rПодпись верна$"));
    ASSERT_EQ(Texts(TMessageKind::Info).size(), 1);
    const QRegularExpressionMatch match = report.match(Texts(TMessageKind::Info)[0]);
    ASSERT_TRUE(match.hasMatch()) << Texts(TMessageKind::Info)[0].toStdString();
    EXPECT_EQ(match.captured(1), subject);
}

TEST_F(CryptoFacadeSignatures, MemoryChecksNumberFromOneWithoutTheZone)
{
    Open();
    const QString file = Data();
    Facade().SignFile(file, false);
    Facade().SignFile(file, false);

    // The same two signatures that a file check reports as 0 and 1 appear here as 1 and 2, and
    // without the zone after the time. The two reports are not interchangeable.
    EXPECT_TRUE(Facade().CheckMemSign(Bytes(file), Bytes(work.file(QStringLiteral("order.SGN"))), true));

    ASSERT_EQ(Texts(TMessageKind::Info).size(), 1);
    const QString text = Texts(TMessageKind::Info)[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("1. "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\r2. "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("GMT")));
    // One byte added to the data is enough to make the check fail.
    EXPECT_FALSE(Facade().CheckMemSign(Bytes(file) + "!", Bytes(work.file(QStringLiteral("order.SGN"))), false));
}

TEST_F(CryptoFacadeSignatures, AMissingFileRaisesAndAnUnsignedOneAnswersFalseSilently)
{
    Open();
    const QString missing = work.file(QStringLiteral("нет.xml"));

    // A file that is not there is an error of the caller and raises, with the name of the function
    // in the text. An existing file without a signature is an ordinary answer, false.
    EXPECT_EQ(ErrorOf([&] { Facade().CheckFileSign(missing, false); }),
              QStringLiteral("Неверное имя файла (%1) при вызове функции CheckFileSign").arg(missing));
    EXPECT_FALSE(Facade().CheckFileSign(Data(), false));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();

    // Through the dialog the user is told.
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{Data(), false});
    EXPECT_FALSE(Facade().CheckFileSign(QString(), true));
    EXPECT_EQ(Texts(TMessageKind::Warning), QStringList{QStringLiteral("Файл «%1» не подписан.").arg(Data())});
}

TEST_F(CryptoFacadeSignatures, ASignatureWithoutItsCertificateHasNoData)
{
    // With two profiles present each initialisation asks which to use, so the fakes below pick the
    // signer as 0 and the checking key as 1.
    UseProfile(QStringLiteral("own"), {QStringLiteral("p2001")});
    // Another key whose local store lacks the signer's certificate.
    UseProfile(QStringLiteral("bare"), {QStringLiteral("second")}, {QStringLiteral("root2001")},
               {QStringLiteral("root2001")});
    const QString file = Data();
    {
        TFakeChooseOneOf chooseOwn(0);
        ScopedChooseOneOf installed(chooseOwn);
        // No session is open yet; signing opens one itself while the fake that answers 0 is
        // installed.
        Facade().SignFile(file, false);
    }
    // Closes the signer's session, so that the check runs with the bare store alone and cannot
    // find the certificate through the first one.
    Facade().Done();
    TFakeChooseOneOf chooseBare(1);
    ScopedChooseOneOf installed(chooseBare);
    Facade().Initialize(true, false);
    ASSERT_EQ(Facade().CurrentSignID(), Subject(QStringLiteral("second")));

    const TSignCheckArray checks = Checks(file);

    ASSERT_EQ(checks.size(), 1u);
    // The key and the name get a placeholder text for the user, but the subject stays empty, so
    // code can tell an unknown signer from a real subject.
    EXPECT_EQ(checks[0].KeyId, QStringLiteral("<Нет данных>"));
    EXPECT_EQ(checks[0].SignerName, QStringLiteral("<Нет данных>"));
    EXPECT_EQ(checks[0].Subject, QString());
    EXPECT_NE(checks[0].Status, 0u);
    EXPECT_FALSE(Facade().CheckFileSign(file, false));
}

TEST_F(CryptoFacadeSignatures, TheHashIsUpperCaseHexTwoDigitsPerByte)
{
    Open();
    // Some content whose hash begins with the byte 0x0A: the text "520" for the
    // 2001 key's hash, looked for onwards should the hash ever change.
    QString file;
    QByteArray hash;
    // The file is rewritten in each round and the loop stops on a match, so file and hash belong
    // together afterwards. The assertion below covers the case where none of the numbers up to
    // 5999 fits.
    for (int i = 520; i < 6000 && !hash.startsWith('\x0A'); ++i) {
        file = work.write(QStringLiteral("h.bin"), QByteArray::number(i));
        hash = Facade().VcertWrapper().GetFileHash(file);
    }
    ASSERT_TRUE(hash.startsWith('\x0A'));

    const QString text = Facade().GetFileHashStr(file);

    // A first byte below 0x10 shows whether the leading zero is kept: 0x0A has to give "0A".
    // Printed as "A" it would shorten the text by one digit and shift all that follow.
    EXPECT_TRUE(text.startsWith(QStringLiteral("0A"))) << text.toStdString();
    EXPECT_EQ(text.size(), 2 * hash.size());
    EXPECT_EQ(text, QString::fromLatin1(hash.toHex().toUpper()));
}

TEST_F(CryptoFacadeSignatures, ARevokedSignersSignatureIsInvalid)
{
    Open();
    const QString file = Data();
    // The signature itself matches the data, so the revoked certificate is the one reason left for
    // the verdict.
    SignByOther(file, QStringLiteral("revoked"));

    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{file, true});
    EXPECT_FALSE(Facade().CheckFileSign(QString(), true));

    ASSERT_EQ(Texts(TMessageKind::Info).size(), 1);
    // Just the end is compared, as the lines before it hold the signer and a time that differs
    // from run to run.
    EXPECT_TRUE(Texts(TMessageKind::Info)[0].endsWith(
        QStringLiteral("\rПодпись неверна\rПричина: Сертификат подписавшего отозван")))
        << Texts(TMessageKind::Info)[0].toStdString();
}

TEST_F(CryptoFacadeSignatures, OneBadSignatureOfTwoMakesTheStringInvalidWhereverItIs)
{
    Open();
    // The two files differ in the order of signing: the revoked key first in one, last in the
    // other. A check that trusted the first or the last signature alone would pass one of them.
    const QString bad = Data(QStringLiteral("bad-first.xml"));
    SignByOther(bad, QStringLiteral("revoked"));
    Facade().SignFile(bad, false);
    const QString good = Data(QStringLiteral("good-first.xml"));
    Facade().SignFile(good, false);
    SignByOther(good, QStringLiteral("revoked"));

    for (const QString& file : {bad, good}) {
        SCOPED_TRACE(file.toStdString());
        const TSignCheckArray checks = Checks(file);
        ASSERT_EQ(checks.size(), 2u);
        // Comparing two truth values with "not equal" means that exactly one of the signatures is
        // valid, whichever it is.
        EXPECT_NE(checks[0].Status == 0, checks[1].Status == 0);
        EXPECT_FALSE(Facade().CheckStringSign(Bytes(file), Bytes(TCryptoManager::DetachedSignFile(file))));
        EXPECT_FALSE(Facade().CheckFileSign(file, false));
    }
}

TEST_F(CryptoFacadeSignatures, InModeThreeAFailedRefreshChecksNothing)
{
    OpenOnAStoreLackingAList();
    const QString file = Data();
    Facade().SignFile(file, false);
    QByteArray signature;
    Facade().SignStringToStream("<answer/>", signature);
    // Both signatures are valid before the mode changes, so the refusals below come from the
    // failed refresh and not from the signatures.
    ASSERT_TRUE(Facade().CheckFileSign(file, false));
    ASSERT_TRUE(Facade().CheckStringSign("<answer/>", signature));

    Facade().SetCrlUpdateMode(umOnEverySignCheck);

    EXPECT_FALSE(Facade().CheckFileSign(file, false));
    EXPECT_FALSE(Facade().CheckStringSign("<answer/>", signature));
    // No entries rather than entries with a failing status: a caller has to treat an empty array
    // as nothing checked, which is also what an unsigned file may look like.
    EXPECT_TRUE(Checks(file).empty());
    const QStringList warnings = Texts(TMessageKind::Warning);
    // Each of the three checks above tried its own refresh and warned once, so the failure is not
    // remembered from one check to the next.
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings[0].startsWith(kRefreshFailure)) << warnings[0].toStdString();
}

TEST_F(CryptoFacadeSignatures, AFailedRefreshWarnsWithTheDialogAndRaisesTheSameTextWithout)
{
    OpenOnAStoreLackingAList();

    EXPECT_FALSE(Facade().UpdateCrl(true));
    const QString raised = ErrorOf([&] { Facade().UpdateCrl(false); });

    EXPECT_TRUE(raised.startsWith(kRefreshFailure)) << raised.toStdString();
    // Longer than the fixed beginning, so the provider's own message has been added to it.
    EXPECT_GT(raised.size(), kRefreshFailure.size());
    // One warning in all: the call with the dialog shows the text, while the call without it
    // raises the same text and shows nothing.
    EXPECT_EQ(Texts(TMessageKind::Warning), QStringList{raised});
}

// The string operations work in a folder of their own: files of the same
// names that someone put in the temporary folder beforehand are neither read
// nor touched, and nothing is left behind, whether the temporary folder is set
// or the user's runtime folder stands in for it (the system's shared one is
// not used: here it cannot even be written).
TEST_F(CryptoFacadeSignatures, StringsAreSignedAndCheckedThroughFilesOfTheirOwn)
{
    Open();
    const QString runtime = work.file(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Rights for the owner alone, as the XDG rules demand of a runtime folder; a folder open to
    // others might not be accepted as one.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const struct {
        QString setting;
        QString folder; // where the operations' folders are made
    } cases[] = {
        {work.file(QStringLiteral("user")), QStringLiteral("user")},
        {QString(), QStringLiteral("runtime")},
    };
    // A plain file given as the system's temporary folder: nothing can be created beneath it, so
    // any attempt to use that folder fails and is noticed.
    const QString noFolder = work.write(QStringLiteral("not-a-folder"), "a file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // Optional, because TMPDIR is to be changed just for the round without a setting. It ends
        // with the round, while the runtime folder's variable holds for the whole test.
        std::optional<ScopedEnv> systemTemp;
        if (c.setting.isEmpty())
            systemTemp.emplace("TMPDIR", QFile::encodeName(noFolder));
        // Planted before signing under the names of working files, with content that would spoil
        // the result if it were read in place of the text or the signature.
        const QString planted = work.write(c.folder + QStringLiteral("/tmp.file"), "the user's");
        const QString plantedSign = work.write(c.folder + QStringLiteral("/tmp.sgn"), "not a signature");
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), c.setting);
        QByteArray signature;

        Facade().SignStringToStream("<answer/>", signature);

        EXPECT_FALSE(signature.isEmpty());
        EXPECT_TRUE(Facade().CheckStringSign("<answer/>", signature));
        // The check reads the text it is given: with one character added, the same signature no
        // longer fits.
        EXPECT_FALSE(Facade().CheckStringSign("<answer2/>", signature));
        // Folders and hidden entries are listed as well, so a working folder left behind would
        // show up beside the two planted files.
        EXPECT_EQ(QDir(work.file(c.folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("tmp.file"), QStringLiteral("tmp.sgn")}));
        EXPECT_EQ(ReadAll(planted), QByteArray("the user's"));
        EXPECT_EQ(ReadAll(plantedSign), QByteArray("not a signature"));
    }
}

TEST_F(CryptoFacadeSignatures, TheSharedDialogSignsAttachedUnlessTheBoxIsTicked)
{
    Open();
    const QString attached = Data(QStringLiteral("attached.xml"));
    const QString detached = Data(QStringLiteral("detached.xml"));
    // An empty second value leaves the box as the dialog offered it, true ticks it, and the third
    // answer has no file at all, as when the dialog is cancelled.
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{attached, std::nullopt});
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{detached, true});
    windows.openAnswers.push_back(std::nullopt);

    // A file name given together with the dialog does not skip the dialog; it is what the dialog
    // starts from.
    Facade().SignFile(attached, true);
    Facade().SignFile(QString(), true);
    Facade().SignFile(QString(), true);

    ASSERT_EQ(windows.openCalls.size(), 3u);
    const TOpenDialogState& first = windows.openCalls[0];
    EXPECT_EQ(first.FileName, attached);
    EXPECT_EQ(first.Filter,
              QStringLiteral("Поручения (*.xml, *.dbf)|*.dbf;*.xml|ZIP файлы (*.zip)|*.zip|Все файлы (*.*)|*.*"));
    // The dialog starts in the file's folder, written without a slash at the end, whereas LastDir
    // is stored below with one.
    EXPECT_EQ(first.InitialDir, work.path());
    EXPECT_TRUE(first.ShowAdditionalCheck);
    EXPECT_EQ(first.AdditionalCheckCaption, QStringLiteral("Подпись в отдельном файле"));
    EXPECT_FALSE(first.AdditionalCheckValue);
    // The box keeps the state the user left it in.
    EXPECT_TRUE(windows.openCalls[2].AdditionalCheckValue);
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("LastDir")), work.path() + QLatin1Char('/'));

    // An attached signature goes into the file itself, so no separate file may appear beside it.
    EXPECT_FALSE(QFileInfo::exists(work.file(QStringLiteral("attached.SGN"))));
    EXPECT_TRUE(Facade().VcertWrapper().FileHasAttachedSign(attached));
    EXPECT_TRUE(Facade().CheckFileSign(attached, false));
    EXPECT_TRUE(QFileInfo::exists(work.file(QStringLiteral("detached.SGN"))));
    EXPECT_TRUE(Facade().CheckFileSign(detached, false));
    EXPECT_TRUE(Texts(TMessageKind::Warning).isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(CryptoFacadeSignatures, SigningThroughTheDialogSaysWhereTheSignatureWent)
{
    Open();
    const QString attached = Data(QStringLiteral("attached.xml"));
    const QString detached = Data(QStringLiteral("detached.xml"));
    const QString beside = work.file(QStringLiteral("detached.SGN"));
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{attached, false});
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{detached, true});
    // The detached file comes twice, so that the second signing finds a signature file already
    // there and has to word its message differently.
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{detached, true});

    // The calls take the prepared answers one after another: attached, then a new signature file,
    // then the same signature file again.
    for (int i = 0; i < 3; ++i)
        Facade().SignFile(QString(), true);

    EXPECT_EQ(Texts(TMessageKind::Info),
              QStringList({QStringLiteral("Файл «%1» подписан.\rПодпись добавлена в сам файл.").arg(attached),
                           QStringLiteral("Файл «%1» подписан.\rПодпись записана в отдельный файл «%2».").arg(detached, beside),
                           QStringLiteral("Файл «%1» подписан.\rПодпись добавлена к подписям в файле «%2».")
                               .arg(detached, beside)}));
    EXPECT_TRUE(Facade().VcertWrapper().FileHasAttachedSign(attached));
    EXPECT_EQ(Checks(detached).size(), 2u);
    // Signing for the program says nothing.
    Facade().SignFile(detached, false);
    // Still the three messages of the dialog, although a further signature was made.
    EXPECT_EQ(Texts().size(), 3);
}

// What the check of one signature through the dialog tells, by what the
// checking session's local store holds.
struct ReasonCase {
    const char* name;
    const char* storeCerts; // comma-separated; the full store when empty
    const char* storeCrls;
    // Changes the content under the same name once the signature exists, so signature and data no
    // longer agree.
    bool changeData;        // the data is altered after signing
    bool signerKnown;
    // Compared as the end of the report, and also the source of the expected result: the check is
    // true for the valid verdict and false for the others.
    const char* verdict;    // the report's last lines
};

// Each failing row takes away one thing. The second has the certificates but lacks the list of
// root2001, the third has both lists but not the signer's certificate, the fourth alters the data.
// The first two failures read as not checked, since the signature could not be judged; changed
// data reads as invalid.
const ReasonCase kReasonCases[] = {
    {"GoodSignature", "", "", false, true, "Подпись верна"},
    {"NoRevocationListOfTheIssuer", "root2001,ca2012,p2001", "ca2012", false, true,
     "Подпись не проверена\rПричина: Нет действующего списка отозванных сертификатов издателя"},
    {"UnknownSigner", "root2001,ca2012", "root2001,ca2012", false, false,
     "Подпись не проверена\rПричина: Сертификат подписавшего не найден в локальном справочнике"},
    {"DataChanged", "", "", true, true,
     "Подпись неверна\rПричина: Данные изменены после подписания или подпись повреждена"},
};

// GoogleTest finds this by its name and type and prints the case by name in its messages, instead
// of the bytes of the structure.
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class CheckReasons : public CryptoFacadeSignatures, public ::testing::WithParamInterface<ReasonCase>
{
};

TEST_P(CheckReasons, TheReportGivesTheReasonOfASignatureThatIsNotValid)
{
    const ReasonCase& c = GetParam();
    // Skipping empty parts turns "" into an empty list, which Open takes as the full store.
    // Otherwise the result would be a list with one empty name.
    auto names = [](const char* list) { return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts); };
    // The lists stay as the store holds them: none is fetched at initialisation.
    Open(names(c.storeCerts), names(c.storeCrls), QStringLiteral("0"));
    const QString file = Data();
    Facade().SignFile(file, false);
    if (c.changeData)
        Data(QStringLiteral("order.xml"), "<order n=\"2\"/>");
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{file, true});

    const bool valid = Facade().CheckFileSign(QString(), true);

    // Both sides are read byte by byte in the same way, so the comparison is exact although the
    // text is UTF-8. For the report below the verdict has to be decoded properly.
    EXPECT_EQ(valid, QLatin1String(c.verdict) == QLatin1String("Подпись верна"));
    ASSERT_EQ(Texts(TMessageKind::Info).size(), 1) << Texts().join(QLatin1Char('|')).toStdString();
    // For an unknown signer the subject is empty, so the report's line goes on with the dash
    // straight after the number and its space.
    const QString signer = c.signerKnown ? Subject(QStringLiteral("p2001")) + QStringLiteral(" - Иванов Иван Иванович")
                                         : QStringLiteral(" - <Нет данных>");
    // The signer and the verdict are escaped because dots in them would otherwise match any
    // character. The time is matched loosely as digits, dots, colons and spaces.
    const QRegularExpression report(QStringLiteral("^0\\. %1\rДата [0-9.: ]+ GMT\r%2$")
                                        .arg(QRegularExpression::escape(signer),
                                             QRegularExpression::escape(QString::fromUtf8(c.verdict))));
    EXPECT_TRUE(report.match(Texts(TMessageKind::Info)[0]).hasMatch()) << Texts(TMessageKind::Info)[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckReasons, ::testing::ValuesIn(kReasonCases),
                         [](const ::testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

TEST_F(CryptoFacadeSignatures, ACheckTheListsCouldNotBeRefreshedForSaysSo)
{
    OpenOnAStoreLackingAList();
    const QString file = Data();
    Facade().SignFile(file, false);
    // Switched on after signing; from here each check has to refresh the lists first, which this
    // store makes impossible.
    Facade().SetCrlUpdateMode(umOnEverySignCheck);
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{file, true});

    EXPECT_FALSE(Facade().CheckFileSign(QString(), true));

    // No report appears, for there are no results to show. The user gets two warnings instead:
    // first why the refresh failed, then that the signatures of this file were not checked.
    EXPECT_TRUE(Texts(TMessageKind::Info).isEmpty());
    const QStringList warnings = Texts(TMessageKind::Warning);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].startsWith(kRefreshFailure)) << warnings[0].toStdString();
    EXPECT_EQ(warnings[1],
              QStringLiteral("Подписи файла «%1» не проверены: списки отозванных сертификатов не удалось обновить.").arg(file));
}

// A key its personal store keeps under a password.
class ProtectedKeySigning : public CryptoFacadeSignatures
{
protected:
    void SetUp() override
    {
        CryptoFacadeSignatures::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddProtectedCryptoProfile(keys, QStringLiteral("own"), QStringLiteral("p2001"), kPassword);
        // The profile is added directly and not through UseProfile, so it has to be named here as
        // the one to use.
        ParamStore()->SetPBNS(QStringLiteral("LastProfile"), QStringLiteral("own"));
        SetCrlMode(QStringLiteral("1"));
        // Opening the session asks for no password; the tests count the prompts from the first use
        // of the private key on.
        Facade().Initialize(true, false);
        ASSERT_TRUE(Facade().Initialized());
        // The prompt names the key by its subject, so the user can tell which password is wanted.
        prompt = QStringLiteral("Введите пароль закрытого ключа\r«%1»").arg(Subject(QStringLiteral("p2001")));
    }

    const QString kPassword = QStringLiteral("ключ-1");
    QString prompt;
};

TEST_F(ProtectedKeySigning, TheUserGivesThePasswordOncePerSessionAndAgainAfterAWrongOne)
{
    const QString file = Data();
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{file, true});
    // Given out in this order: the wrong password is refused and leads to a second prompt, the
    // right one lets the same signing go on.
    windows.passwords = {QStringLiteral("не тот"), kPassword};

    Facade().SignFile(QString(), true);

    // The second prompt is the first with a line about the wrong password before it.
    EXPECT_EQ(windows.passwordPrompts, QStringList({prompt, QStringLiteral("Неверный пароль закрытого ключа.\r") + prompt}));
    EXPECT_EQ(Texts(TMessageKind::Info),
              QStringList{QStringLiteral("Файл «%1» подписан.\rПодпись записана в отдельный файл «%2».")
                              .arg(file, work.file(QStringLiteral("order.SGN")))});
    EXPECT_TRUE(Facade().CheckFileSign(file, false));
    // The session keeps the key open.
    Facade().SignFile(file, false);
    QByteArray signature;
    Facade().SignStringToStream("<answer/>", signature);
    // Two prompts, as before: neither the further file nor the string asked again, since the key
    // stays open in the session.
    EXPECT_EQ(windows.passwordPrompts.size(), 2);
    // One signature from the dialog and one made for the program.
    EXPECT_EQ(Checks(file).size(), 2u);
    EXPECT_TRUE(Facade().CheckStringSign("<answer/>", signature));
}

TEST_F(ProtectedKeySigning, ACancelledPasswordSignsNothing)
{
    const QString file = Data();
    // No password is prepared, which the fake window gives back as a cancelled prompt.
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{file, true});

    Facade().SignFile(QString(), true);
    // The user cancelled on purpose and is told nothing, while the program's call below has to
    // learn of it and gets an EAbort with a text.
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ErrorOf<EAbort>([&] { Facade().SignFile(file, false); }), QStringLiteral("Пароль закрытого ключа не введён"));

    // Each attempt asked once: cancelling ends the operation but does not stop a later one from
    // asking again.
    EXPECT_EQ(windows.passwordPrompts, QStringList({prompt, prompt}));
    EXPECT_FALSE(QFileInfo::exists(work.file(QStringLiteral("order.SGN"))));
}

TEST_F(ProtectedKeySigning, DecryptingAsksForThePasswordToo)
{
    const QString file = Data();
    const QString encrypted = work.file(QStringLiteral("order.CRY"));
    // Encrypting for the key needs no password, as the single prompt recorded at the end shows.
    // The password is prepared after it for the decryption.
    Facade().EncryptFileForKeys(Subject(QStringLiteral("p2001")), file, encrypted, false);
    windows.passwords = {kPassword};

    Facade().DecryptFileEx(encrypted, work.file(QStringLiteral("out.xml")));

    EXPECT_EQ(windows.passwordPrompts, QStringList{prompt});
    EXPECT_EQ(Bytes(work.file(QStringLiteral("out.xml"))), Bytes(file));
}

TEST_F(CryptoFacadeSignatures, SignaturesMoveIntoAndOutOfFilesThroughTheDialog)
{
    Open();
    const QString file = Data();
    // Kept from before the signing, to show that attaching and detaching give the data back byte
    // for byte.
    const QByteArray body = Bytes(file);
    Facade().SignFile(file, false);
    // One answer for each of the three dialogs below; the same file is chosen every time.
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{file, std::nullopt});
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{file, std::nullopt});
    windows.openAnswers.push_back(TFakeCryptoWindows::OpenAnswer{file, std::nullopt});

    Facade().AttachSignDialog();
    // Attaching moves the signature and does not copy it: the separate file is gone, and the check
    // that follows finds the signature inside.
    EXPECT_FALSE(QFileInfo::exists(work.file(QStringLiteral("order.SGN"))));
    EXPECT_TRUE(Facade().CheckFileSign(file, false));

    Facade().DetachSignDialog();
    EXPECT_EQ(Bytes(file), body);
    EXPECT_TRUE(Facade().CheckFileSign(file, false));

    // The signature already lies beside the file again, so there is nothing inside to detach. That
    // is answered with a warning, not an exception.
    Facade().DetachSignDialog();
    EXPECT_EQ(Texts(TMessageKind::Warning), QStringList{QStringLiteral("Файл «%1» не подписан.").arg(file)});
    // Moving signatures offers every file, unlike the signing dialog with its filters for orders
    // and archives.
    EXPECT_EQ(windows.openCalls[0].Filter, QStringLiteral("Все файлы (*.*)|*.*"));
}

TEST_F(CryptoFacadeSignatures, ASignatureFileOfAnyLetterCaseIsTheFilesOwn)
{
    const QString file = Data(QStringLiteral("a.xml"));
    // With no signature file present the name to be created is given, with the ending in capitals.
    EXPECT_EQ(TCryptoManager::DetachedSignFile(file), work.file(QStringLiteral("a.SGN")));
    const QString lower = work.write(QStringLiteral("a.sgn"), "x");
    EXPECT_EQ(TCryptoManager::DetachedSignFile(file), lower);
    // Removed so that the next name is the single candidate; with both present the outcome would
    // depend on which is found first.
    QFile::remove(lower);
    const QString mixed = work.write(QStringLiteral("a.Sgn"), "x");
    EXPECT_EQ(TCryptoManager::DetachedSignFile(file), mixed);
}

} // namespace
