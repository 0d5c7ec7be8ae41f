/*
 * Runs the web service client against a peer that records what it receives and answers as told. A
 * test sets the answer with peer->control for its session, makes calls through GetWebService or a
 * directly built wtv interface, and then compares results, errors, log text, shown messages and
 * the peer's record. Control values stay in force until replaced, and the record and the log grow
 * through a test, so loops note the record's size first and look at what came after. The client
 * takes its address and channel from ParamStore, which must be set before GetWebService is called.
 */
#include "WebServiceTestSupport.h"
#include "ErrorOf.h"
#include "TestPki.h"

#include "core/log/ZeltLogFile.h"
#include "core/settings/SystemFoldersLib.h"
#include "crypto/CryptoManager.h"
#include "exchange/web/KVBHTTPRIO.h"
#include "exchange/web/SoapEnvelope.h"
#include "exchange/web/SoapLayer.h"
#include "exchange/web/WSUtils.h"
#include "exchange/web/Wtv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The same seed gives the same bytes, so a failing transfer can be repeated. The array starts
// uninitialized, which is fine because the loop writes each of its positions.
QByteArray Bytes(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

// Lower-case hexadecimal, the form in which the peer's "completed" lines carry the digest of a
// package.
QString Sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The filter keeps a line when the pattern occurs anywhere in it. Callers that mean a kind of
// event therefore anchor it with "^", since an operation's name also occurs in "call" and "args"
// lines.
QStringList Matching(const QStringList& lines, const QString& pattern)
{
    return lines.filter(QRegularExpression(pattern));
}

using WebServiceCalls = WebServiceTest;

// Every operation the system calls reaches the peer signed with the
// participant's key: the peer recomputes the Body's digest with xmlsec1's
// exclusive canonicalisation and verifies the signature with OpenSSL.
TEST_F(WebServiceCalls, EveryOperationIsAcceptedByTheDepositorysCheck)
{
    TWebService& ws = GetWebService();
    // One control setting serves the following calls: the peer returns the same data for each of
    // them, so a single expected text is enough.
    peer->control(session, {{QStringLiteral("data"), QByteArray("ответ")}, {QStringLiteral("lastPage"), "N"}});
    EXPECT_EQ(ws.GetOrderState(QStringLiteral("MC0000100000"), QStringLiteral("Р-17")), QStringLiteral("ответ"));
    EXPECT_EQ(ws.GetRests(QStringLiteral("D1"), QStringLiteral("P1"), QStringLiteral("A1"), QStringLiteral("S1"),
                          QStringLiteral("Бумага")),
              QStringLiteral("ответ"));
    EXPECT_EQ(ws.GetRestsRepo(QStringLiteral("A1"), QStringLiteral("C1")), QStringLiteral("ответ"));
    EXPECT_EQ(ws.GetPackageList(QDateTime(QDate(2024, 3, 5), QTime(10, 0)), QStringLiteral("41"), 50),
              QStringLiteral("ответ"));
    EXPECT_EQ(ws.GetRcCreditorAssets(QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("1.5")),
              QStringLiteral("ответ"));
    bool last = true;
    EXPECT_EQ(ws.GetDepoClients(QStringLiteral("MC1"), 1, last), QStringLiteral("ответ"));
    EXPECT_EQ(ws.GetApplicationVersion(), QStringLiteral("ответ"));
    const QString small = work.file(QStringLiteral("small.zip"));
    const QString large = work.file(QStringLiteral("large.zip"));
    // One size lies below the bound for a single call and one above it. Each QFile is destroyed at
    // the end of its pass, which writes out its buffer before SendPackage opens the file by name.
    for (const auto& [file, size] : {std::pair{small, 10}, std::pair{large, 150000}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes(size, 7));
    }
    ws.SendPackage(small);
    ws.SendPackage(large);
    peer->control(session, {{QStringLiteral("package"), Bytes(150000, 9)}});
    ws.GetPackage(QStringLiteral("P-1"), work.file(QStringLiteral("got.zip")), 150000);

    const QStringList calls = Matching(peer->record(session), QStringLiteral("^call "));
    // The client's methods do not map one to one onto operations. GetPackageList is sent as
    // GetPackageListExt, the 10-byte file as one PutPackageExt, and the 150000-byte file as
    // InitTransferIn, two PutPackage calls of 75000 bytes and GetTransferResult. Fetching 150000
    // bytes likewise takes two GetPackage calls.
    const QStringList operations = {"GetOrderState", "GetRests", "GetRestsRepo", "GetPackageListExt",
                                    "GetRcCreditorAssets", "GetDepoClients", "GetApplicationVersion", "PutPackageExt",
                                    "InitTransferIn", "PutPackage", "PutPackage", "GetTransferResult",
                                    "GetPackage", "GetPackage"};
    ASSERT_EQ(calls.size(), operations.size()) << calls.join(QLatin1Char('\n')).toStdString();
    // The word check=ok is the peer's verdict on the digest and signature. The same line ties the
    // call to the program's version and to the participant's own code.
    for (int i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], QStringLiteral("call %1 check=ok agent=zelt/%2 person=%3")
                                .arg(operations[i], GetAppVersion(), OwnCode));
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("WS BeforeExecute: Отправлено \\(байт\\) =\\d+"))));
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("WS AfterExecute: Получено \\(байт\\) =\\d+"))));
}

// The sixteen operations of the interface, each with its parameters in the
// service's order, signed and accepted.
TEST_F(WebServiceCalls, TheInterfaceSendsEveryOperationWithItsParametersInOrder)
{
    // This test builds its own caller and does not go through GetWebService, so it initializes the
    // crypto manager and sets the address itself.
    TCryptoManager::Instance().Initialize(true, false);
    auto caller = std::make_unique<TKVBHTTPRIO>();
    caller->SetURL(ParamStore()->GetPBNS(QStringLiteral("WS_URL")));
    // Ownership of the caller moves into the interface; the local pointer is empty from here on.
    const std::unique_ptr<wtv::Wtv> intf = wtv::GetWtv(std::move(caller));
    wtv::Wtv& w = *intf;
    const QString p = QStringLiteral("P");
    struct Case {
        std::function<void()> call;
        QString args;
    };
    // The lambdas capture by reference and run in the loop below, so w and p must stay alive until
    // then. The peer writes a binary parameter as its length, which is why "abc" is expected as <3
    // bytes>.
    const Case cases[] = {
        {[&] { w.GetRests(p, "D", "S", "A", "C", "Ц"); },
         "GetRests PersonCode=P|DepositCode=D|SearchPersonCode=S|AccountCode=A|SectionCode=C|SecurityCode=Ц"},
        {[&] { w.GetOrderState(p, "D", "R"); }, "GetOrderState PersonCode=P|DepositCode=D|RegNo=R"},
        {[&] { w.GetPackageList(p, "01.02.2024"); }, "GetPackageList PersonCode=P|Date=01.02.2024"},
        {[&] { w.GetPackageListExt(p, "01.02.2024", "7", 50); },
         "GetPackageListExt PersonCode=P|Date=01.02.2024|LastSequenceId=7|RecordCount=50"},
        {[&] { w.GetPackage(p, "K", 2, 3); }, "GetPackage PersonCode=P|PackageId=K|PartNumber=2|PartsQuantity=3"},
        {[&] { w.InitTransferIn(p, "f.zip"); }, "InitTransferIn PersonCode=P|PackageFileName=f.zip"},
        {[&] { w.PutPackage(p, "K", 1, 2, "abc"); },
         "PutPackage PersonCode=P|PackageId=K|PartNumber=1|PartsQuantity=2|PackageBody=<3 bytes>"},
        {[&] { w.PutPackageExt(p, "f.zip", "abcd"); }, "PutPackageExt PersonCode=P|PackageFileName=f.zip|PackageBody=<4 bytes>"},
        {[&] { w.GetTransferResult(p, "K"); }, "GetTransferResult PersonCode=P|PackageId=K"},
        {[&] { w.GetRestsRepo(p, "A", "T"); }, "GetRestsRepo PersonCode=P|AccountCode=A|CorrSecTypeCode=T"},
        {[&] { w.GetMarkedRests(p, "D", "S", "A", "C", "Z", "M"); },
         "GetMarkedRests PersonCode=P|DepositCode=D|SearchPersonCode=S|AccountCode=A|SectionCode=C|SecurityCode=Z|"
         "ActiveType=M"},
        {[&] { w.GetRcCreditorAssets(p, "D", "C", "F", "1.5"); },
         "GetRcCreditorAssets PersonCode=P|DebitorCode=D|CreditorCode=C|CreditorFiCode=F|RateNoMore=1.5"},
        {[&] { w.GetSUOPrices(p, "A", "Z"); }, "GetSUOPrices PersonCode=P|AccountCode=A|SecurityCode=Z"},
        {[&] { w.ConvertReposDoc("m", "xyz", "1"); }, "ConvertReposDoc mode=m|inputPackage=<3 bytes>|partId=1"},
        {[&] { w.GetDepoClients(p, "K", 4); }, "GetDepoClients PersonCode=P|KvbCode=K|PageNum=4"},
        {[&] { w.GetApplicationVersion(p, "ZELT"); }, "GetApplicationVersion PersonCode=P|ApplicationName=ZELT"},
    };
    for (const Case& c : cases) {
        // The record is cumulative, so its size before the call marks where this operation's
        // events begin.
        const qsizetype before = peer->record(session).size();
        c.call();
        const QStringList events = peer->record(session).mid(before);
        // Two events are the minimum, the call and its arguments. Package operations may add
        // further lines, such as those for parts, and these are not compared here.
        ASSERT_GE(events.size(), 2) << c.args.toStdString();
        EXPECT_TRUE(events[0].startsWith(QStringLiteral("call ") + c.args.section(QLatin1Char(' '), 0, 0) +
                                         QStringLiteral(" check=ok ")))
            << events[0].toStdString();
        EXPECT_EQ(events[1], QStringLiteral("args ") + c.args);
    }
}

// How each answer of the peer fares in the check; GetOrderState lets the
// check's text through unchanged.
TEST_F(WebServiceCalls, TheAnswersSignatureIsCheckedBeforeItIsRead)
{
    struct Case {
        QMap<QString, QByteArray> control;
        QString error; // empty: accepted
    };
    // The cases follow the structure of the answer from the envelope down to the signature: first
    // missing elements, then wrong values in elements that are present. A signer that is revoked
    // or unknown gives the same text as a signature that does not match. The "zero" case sets the
    // signer back to dep1, because the stranger of the case before would otherwise stay in force.
    const Case cases[] = {
        {{{QStringLiteral("answer"), "ok"}}, QString()},
        {{{QStringLiteral("answer"), "garbage"}}, QStringLiteral("В ответе от Вебсервиса неверный формат сообщения")},
        {{{QStringLiteral("answer"), "no-body"}}, QStringLiteral("В ответе от Вебсервиса не найден элемент Body")},
        {{{QStringLiteral("answer"), "no-header"}}, QStringLiteral("В ответе от Вебсервиса не найден элемент Header")},
        {{{QStringLiteral("answer"), "no-signedinfo"}}, QStringLiteral("В ответе от вебсервиса не найден элемент SignedInfo")},
        {{{QStringLiteral("answer"), "no-digest"}}, QStringLiteral("В ответе от вебсервиса не найден элемент DigestValue")},
        {{{QStringLiteral("answer"), "no-signaturevalue"}},
         QStringLiteral("В ответе от вебcервиса не найден элемент SignatureValue")},
        {{{QStringLiteral("answer"), "wrong-digest"}}, QStringLiteral("В ответе от вебсервиса неверно указан хэш")},
        {{{QStringLiteral("answer"), "split-digest"}}, QStringLiteral("В ответе от вебсервиса неверно указан хэш")},
        {{{QStringLiteral("answer"), "wrong-signature"}}, QStringLiteral("В ответе от вебсервиса неверно указана подпись")},
        {{{QStringLiteral("answer"), "ok"}, {QStringLiteral("signer"), "revoked"}},
         QStringLiteral("В ответе от вебсервиса неверно указана подпись")},
        {{{QStringLiteral("answer"), "ok"}, {QStringLiteral("signer"), "stranger"}},
         QStringLiteral("В ответе от вебсервиса неверно указана подпись")},
        {{{QStringLiteral("answer"), "zero"}, {QStringLiteral("signer"), "dep1"}},
         QStringLiteral("Вебсервис не запущен. Повторите попытку позже!")},
        {{{QStringLiteral("answer"), "empty-body"}}, QStringLiteral("В ответе вебсервиса нет результата операции")},
    };
    TWebService& ws = GetWebService();
    for (const Case& c : cases) {
        peer->control(session, c.control);
        const QString error = ErrorOf([&] { ws.GetOrderState(QStringLiteral("D"), QStringLiteral("1")); });
        // ErrorOf returns "(no error)" when nothing was raised, so the accepted answer is compared
        // through the same line as the refused ones.
        EXPECT_EQ(error, c.error.isEmpty() ? QStringLiteral("(no error)") : c.error)
            << c.control.value(QStringLiteral("answer")).constData() << " "
            << c.control.value(QStringLiteral("signer")).constData();
    }
}

// Answers a forger makes of the peer's answer to GetDepoClients, whose data
// and lastPage the caller would read: each is refused with its reason and
// nothing of it is read; the depository's own answer is read whole.
TEST_F(WebServiceCalls, AForgedAnswerIsRefusedBeforeAnythingOfItIsRead)
{
    struct Case {
        const char* answer;
        const char* signer;
        QString error; // empty: accepted
    };
    // The first case is the counterpart to the refusals: with the same data and signer dep1 the
    // page is read, so a refusal below comes from what that case changed. A valid signature by
    // another key has a text of its own, different from the one for a signature that fails to
    // verify.
    const Case cases[] = {
        {"ok", "dep1", QString()},
        // A fault standing in the Header and a Fault element of another namespace come unsigned.
        {"fault-in-header", "dep1", QStringLiteral("В ответе от вебсервиса не найден элемент SignedInfo")},
        {"foreign-fault", "dep1", QStringLiteral("В ответе от Вебсервиса не найден элемент Header")},
        // Valid signatures of a key the depository does not own.
        {"ok", "second", QStringLiteral("Ответ вебсервиса подписан не ключом КВБ")},
        {"ok", "p2001", QStringLiteral("Ответ вебсервиса подписан не ключом КВБ")},
        // The signature of the genuine answer over another Body, a digest of that Body beside it.
        {"borrowed-signature", "dep1", QStringLiteral("В ответе от вебсервиса неверно указан хэш")},
        // The signed element lastPage sent as the text that spells it.
        {"lastpage-as-text", "dep1", QStringLiteral("В ответе от вебсервиса неверно указан хэш")},
    };
    TCryptoManager::Instance().Initialize(true, false);
    auto caller = std::make_unique<TKVBHTTPRIO>();
    caller->SetURL(ParamStore()->GetPBNS(QStringLiteral("WS_URL")));
    const std::unique_ptr<wtv::Wtv> intf = wtv::GetWtv(std::move(caller));
    // Data and lastPage are set once. The control calls in the loop change answer and signer and
    // leave these two as they are.
    peer->control(session, {{QStringLiteral("data"), QByteArray("список клиентов")}, {QStringLiteral("lastPage"), "N"}});
    for (const Case& c : cases) {
        peer->control(session, {{QStringLiteral("answer"), c.answer}, {QStringLiteral("signer"), c.signer}});
        // Declared inside the loop so that it starts out null. If the call raises, the assignment
        // does not happen, and a null page afterwards shows that no result reached the caller.
        std::unique_ptr<wtv::pageData> page;
        const QString error = ErrorOf([&] { page = intf->GetDepoClients(QStringLiteral("P"), QStringLiteral("K"), 1); });
        EXPECT_EQ(error, c.error.isEmpty() ? QStringLiteral("(no error)") : c.error) << c.answer << " " << c.signer;
        if (c.error.isEmpty()) {
            ASSERT_TRUE(page) << c.answer;
            EXPECT_EQ(page->data, QStringLiteral("список клиентов"));
            EXPECT_EQ(page->lastPage, QStringLiteral("N"));
        } else {
            EXPECT_FALSE(page) << c.answer << " " << c.signer;
        }
    }
}

// A request whose Body holds "&", "<", ">" and CR carries the digest and the
// signature of the standard canonical form: its Body and SignedInfo, cut out
// of the envelope as it is sent, canonicalized by xmllint and hashed and
// verified by openssl, agree with what the request says.
TEST_F(WebServiceCalls, ARequestWithMarkupCharactersVerifiesWithStandardTools)
{
    TCryptoManager::Instance().Initialize(true, false);
    // No fake callbacks are assigned here, unlike in the tests that show what was signed: the
    // digest and signature come from the real key, and openssl checks them below against the
    // certificate p2001.
    TSoap soap;
    QList<TSoapAttachment> attachments;
    const QByteArray envelope = soap.BuildSoapRequest(WriteRequestEnvelope(
        {"GetOrderState", {{"PersonCode", QStringLiteral("ООО «А & Б» <2>\r\nстрока"), false, {}}}}, attachments));
    // Returns the piece from the start text through the end text, both included, or nothing when
    // either is missing. The start texts stop before the closing bracket because attributes
    // follow. Each piece becomes a document for xmllint, so it has to carry the namespace
    // declarations it uses.
    const auto cut = [&envelope](const QByteArray& start, const QByteArray& end) {
        const qsizetype from = envelope.indexOf(start);
        const qsizetype to = envelope.indexOf(end, from);
        return from < 0 || to < 0 ? QByteArray() : envelope.mid(from, to + end.size() - from);
    };
    // The file closes when the lambda returns, so its bytes are on disk before an outside program
    // reads it. Returning the path lets the calls be nested.
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(work.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const auto canonical = [](const QString& file) {
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--exc-c14n"), file});
        // waitForFinished also fails when the program could not be started, which is what the
        // message points to.
        EXPECT_TRUE(xmllint.waitForFinished()) << "xmllint (libxml2-utils) is missing";
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();
        return xmllint.readAllStandardOutput();
    };
    const QString body = write(QStringLiteral("body.c14n"), canonical(write(QStringLiteral("body.xml"),
                                                                            cut("<SOAP-ENV:Body", "</SOAP-ENV:Body>"))));
    // Shows that the case really exercises escaping. The carriage return becomes &#xD; while the
    // line feed stays as it is, since a parser would otherwise normalize the pair to a single line
    // feed.
    EXPECT_TRUE(FileBytes(body).contains("ООО «А &amp; Б» &lt;2&gt;&#xD;\nстрока")) << FileBytes(body).constData();
    // Written as raw bytes, because DigestValue holds the base64 of the binary digest and not of
    // its hexadecimal text.
    TestPki::openssl({QStringLiteral("dgst"), QStringLiteral("-md_gost94"), QStringLiteral("-binary"),
                      QStringLiteral("-out"), work.file(QStringLiteral("body.digest")), body});
    EXPECT_EQ(cut("<ds:DigestValue>", "</ds:DigestValue>"),
              "<ds:DigestValue>" + FileBytes(work.file(QStringLiteral("body.digest"))).toBase64() + "</ds:DigestValue>");

    const QString signedInfo = write(QStringLiteral("signedinfo.c14n"),
                                     canonical(write(QStringLiteral("signedinfo.xml"),
                                                     cut("<ds:SignedInfo", "</ds:SignedInfo>"))));
    QByteArray signature = cut("<ds:SignatureValue>", "</ds:SignatureValue>");
    // Strips the tags that cut left on: "<ds:SignatureValue>" has 19 characters and the closing
    // tag has 20.
    signature = signature.mid(19, signature.size() - 19 - 20);
    const QString signatureFile = write(QStringLiteral("signature.der"), QByteArray::fromBase64(signature));
    // Throws with openssl's complaint when the signature does not verify.
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"), QStringLiteral("-inform"),
                      QStringLiteral("DER"), QStringLiteral("-in"), signatureFile, QStringLiteral("-content"), signedInfo,
                      QStringLiteral("-certfile"), pki.cert(QStringLiteral("p2001")), QStringLiteral("-nointern"),
                      QStringLiteral("-noverify"), QStringLiteral("-out"), work.file(QStringLiteral("verified"))});
    // On success openssl writes out the content it verified. Equal bytes confirm that the
    // signature covers this SignedInfo.
    EXPECT_EQ(FileBytes(work.file(QStringLiteral("verified"))), FileBytes(signedInfo));
}

TEST_F(WebServiceCalls, APayloadWithMarkupCharactersVerifiesEscaped)
{
    // The payload is itself XML. It travels as escaped text inside the answer and must come back
    // unescaped, without disturbing the digest that was computed over the escaped form.
    const QString payload = QStringLiteral("<rests><rest a=\"1\">Газпром & \"Ко\" > 0</rest></rests>");
    peer->control(session, {{QStringLiteral("data"), payload.toUtf8()}});
    EXPECT_EQ(GetWebService().GetOrderState(QStringLiteral("D"), QStringLiteral("1")), payload);
}

TEST_F(WebServiceCalls, AnEmptyAnswerFailsBeforeAnyCheckAndIsNotLoggedAsReceived)
{
    peer->control(session, {{QStringLiteral("answer"), "zero"}});
    const QString error = ErrorOf([&] { GetWebService().GetRests({}, {}, {}, {}, {}); });
    // The user sees the general text, while the log keeps the specific reason. An answer of no
    // bytes also leaves no AfterExecute line, so the log does not claim that something was
    // received.
    EXPECT_EQ(error, WSCommonErrorText);
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("WS GetRests: Error = Вебсервис не запущен. Повторите попытку позже!")));
    EXPECT_FALSE(log.contains(QStringLiteral("WS AfterExecute")));
}

using WebServiceClient = WebServiceTest;

TEST_F(WebServiceClient, TheChannelMustBeWebExactly)
{
    // The value is compared exactly: upper case, another channel and an empty setting are all
    // refused with the same text. Once the channel fits, an empty address is the next thing to
    // fail, and its error names the parameter.
    for (const QString& method : {QStringLiteral("WEB"), QStringLiteral("mail"), QString()}) {
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), method);
        EXPECT_EQ(ErrorOf([] { GetWebService(); }), QStringLiteral("Параметр Web-канал должен быть установлен."))
            << method.toStdString();
    }
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
    ParamStore()->SetPBNS(QStringLiteral("WS_URL"), QString());
    EXPECT_TRUE(ErrorOf([] { GetWebService(); }).contains(QLatin1String("WS_URL")));
}

TEST_F(WebServiceClient, RebindsOnceWhenTheAddressChangesAndNotForAnotherLetterCase)
{
    const QString first = ParamStore()->GetPBNS(QStringLiteral("WS_URL"));
    TWebService* client = &GetWebService();
    GetWebService();
    // A different session path on the same peer, so the peer's record can later show which address
    // received the call.
    const QString second = peer->url + QStringLiteral("/s/") + session + QStringLiteral("-b");
    ParamStore()->SetPBNS(QStringLiteral("WS_URL"), second);
    EXPECT_EQ(&GetWebService(), client);
    EXPECT_EQ(client->WEBURL(), second);
    // Upper-cases the whole address and then puts the scheme back, so host letters and path differ
    // from the bound address in case alone. The client keeps the address it had.
    ParamStore()->SetPBNS(QStringLiteral("WS_URL"), second.toUpper().replace(QLatin1String("HTTPS"), QLatin1String("https")));
    GetWebService();
    EXPECT_EQ(client->WEBURL(), second);
    const QStringList lines = Matching(LogText().split(QLatin1Char('\n')), QStringLiteral("WS: initialize, url: "));
    // Four GetWebService calls produce two initialize lines, one for each distinct address.
    // Repeating the call or changing letter case adds none.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].trimmed().endsWith(QStringLiteral("WS: initialize, url: ") + first));
    EXPECT_TRUE(lines[1].trimmed().endsWith(QStringLiteral("WS: initialize, url: ") + second));
    // The calls go to the new address.
    GetWebService().GetApplicationVersion();
    EXPECT_EQ(Matching(peer->record(session + QStringLiteral("-b")), QStringLiteral("^call ")).size(), 1);
}

TEST_F(WebServiceClient, FaultsBecomeTheUsersTexts)
{
    struct Case {
        QByteArray fault;
        QString error;
        QString logged; // a line of the log, when one is expected
    };
    // "info" carries a description and that is what the user gets. "nodesc" still raises, but with
    // an empty text, which differs from the "(no error)" of a call that succeeded. "plain" shows
    // the general text and leaves the service's own words in the log.
    const Case cases[] = {
        {"info", QStringLiteral("Описание: Отказ в операции GetRests"), QString()},
        {"nodesc", QString(), QString()},
        {"plain", WSCommonErrorText, QStringLiteral("WS GetRests: Error = Отказ в операции GetRests")},
    };
    TWebService& ws = GetWebService();
    for (const Case& c : cases) {
        peer->control(session, {{QStringLiteral("faultOn"), "GetRests"}, {QStringLiteral("fault"), c.fault}});
        EXPECT_EQ(ErrorOf([&] { ws.GetRests({}, {}, {}, {}, {}); }), c.error) << c.fault.constData();
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(LogText().contains(c.logged)) << c.fault.constData();
        }
    }
    EXPECT_TRUE(LogText().contains(QStringLiteral("WS: GetRests")));
}

TEST_F(WebServiceClient, TheDetailLinesAreLoggedOnlyAtTheExtendedLevel)
{
    TWebService& ws = GetWebService();
    // The ordinary level has to come first. The lastPage line reads the same in both passes, so
    // after an extended pass it would already be in the log and the ordinary pass would find it.
    // The data lines avoid this by carrying the level's number.
    for (const TLogType level : {ltOrdinary, ltExtended}) {
        GetLogFile()->SetLogType(level);
        const QString data = QStringLiteral("level%1").arg(int(level));
        peer->control(session, {{QStringLiteral("data"), data.toUtf8()}, {QStringLiteral("lastPage"), "n"}});
        bool last = true;
        ws.GetRests({}, {}, {}, {}, {});
        ws.GetRcCreditorAssets({}, {}, {}, {});
        ws.GetDepoClients(QStringLiteral("K"), 1, last);
        const QString log = LogText();
        for (const QString& line : {QStringLiteral("WS GetRests: Result = ") + data,
                                    QStringLiteral("WS GetRcCreditorAssets: Result: ") + data,
                                    QStringLiteral("WS GetDepoClients: lastPage = n"),
                                    QStringLiteral("WS GetDepoClients: data = ") + data})
            EXPECT_EQ(log.contains(line), level == ltExtended) << line.toStdString();
    }
}

TEST_F(WebServiceClient, AnUnreachableServiceIsTheLayersHttpError)
{
    // Port 1 on the local machine is expected to have no listener, so the connection itself fails
    // and no SOAP answer is involved.
    ParamStore()->SetPBNS(QStringLiteral("WS_URL"), QStringLiteral("https://127.0.0.1:1/s/none"));
    TWebService& ws = GetWebService();
    EXPECT_TRUE(ErrorOf<ESOAPHTTPException>([&] { ws.GetOrderState(QStringLiteral("D"), QStringLiteral("1")); })
                    .startsWith(QStringLiteral("Ошибка обмена с вебсервисом https://127.0.0.1:1/s/none")));
    // Both calls raise the same exception type, but GetOrderState keeps the layer's text with the
    // address, while GetApplicationVersion replaces it with the general one and logs the original.
    EXPECT_EQ(ErrorOf<ESOAPHTTPException>([&] { ws.GetApplicationVersion(); }), WSCommonErrorText);
    EXPECT_TRUE(LogText().contains(QStringLiteral("WS GetApplicationVersion: Error = Ошибка обмена с вебсервисом")));
}

TEST_F(WebServiceClient, GetOrderStatePassesFaultsOnUnchanged)
{
    TWebService& ws = GetWebService();
    peer->control(session, {{QStringLiteral("faultOn"), "GetOrderState"}, {QStringLiteral("fault"), "nodesc"}});
    // Caught by hand because the fault's fields are examined as well as its text. An absent
    // description must be distinguishable from an empty one, hence the check of specified().
    try {
        ws.GetOrderState(QStringLiteral("D"), QStringLiteral("1"));
        FAIL() << "no fault";
    } catch (const wtv::FaultInfo& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Отказ в операции GetOrderState"));
        EXPECT_EQ(e.errorCode, 17);
        EXPECT_FALSE(e.errorDesc.specified());
    }
    // The fault setting alone changes; faultOn still names GetOrderState from the control call
    // above. Without fault details the exception is the more general ERemotableException.
    peer->control(session, {{QStringLiteral("fault"), "plain"}});
    EXPECT_EQ(ErrorOf<ERemotableException>([&] { ws.GetOrderState(QStringLiteral("D"), QStringLiteral("1")); }),
              QStringLiteral("Отказ в операции GetOrderState"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("WS: GetOrderState")));
}

TEST_F(WebServiceClient, LastPageNInAnyCaseMeansMorePages)
{
    // The whole value counts, so "NO" is not taken for "N". An empty value means the last page,
    // which ends a caller's paging loop.
    const std::pair<QByteArray, bool> cases[] = {{"N", false}, {"n", false}, {"Y", true}, {"", true}, {"NO", true}};
    TWebService& ws = GetWebService();
    for (const auto& [lastPage, expected] : cases) {
        peer->control(session, {{QStringLiteral("lastPage"), lastPage}});
        // Starts at the opposite of the expected value, so a call that leaves the variable
        // untouched fails the case.
        bool last = !expected;
        ws.GetDepoClients(QStringLiteral("MC1"), 2, last);
        EXPECT_EQ(last, expected) << lastPage.constData();
    }
}

TEST_F(WebServiceClient, TheDeponentsClientsComePageByPageAndABareHttpErrorIsTheUsersText)
{
    // A page number after the colon limits a setting to that page, which lets one control call
    // prepare both pages.
    peer->control(session, {{QStringLiteral("data:1"), "первая"},
                             {QStringLiteral("lastPage:1"), "N"},
                             {QStringLiteral("data:2"), "вторая"},
                             {QStringLiteral("lastPage:2"), "Y"}});
    TWebService& ws = GetWebService();
    bool last = true;
    EXPECT_EQ(ws.GetDepoClients(QString(), 1, last), QStringLiteral("первая"));
    EXPECT_FALSE(last);
    EXPECT_EQ(ws.GetDepoClients(QString(), 2, last), QStringLiteral("вторая"));
    EXPECT_TRUE(last);

    // The second page answered with HTTP 503 and no SOAP at all.
    peer->control(session, {{QStringLiteral("faultOn"), "GetDepoClients:2"}, {QStringLiteral("fault"), "http"}});
    // The fault is bound to page 2, so page 1 still works with the earlier data. The log keeps the
    // HTTP code that the user's text leaves out.
    EXPECT_EQ(ws.GetDepoClients(QString(), 1, last), QStringLiteral("первая"));
    EXPECT_EQ(ErrorOf<ESOAPHTTPException>([&] { ws.GetDepoClients(QString(), 2, last); }), WSCommonErrorText);
    EXPECT_TRUE(LogText().contains(QStringLiteral("WS GetDepoClients: Error = Вебсервис ответил кодом HTTP 503")))
        << LogText().toStdString();
    // The request answered with 503 is in the record too, so four calls give four lines: the
    // failed page was requested once, with no repeat. The empty KvbCode is still sent as a
    // parameter.
    EXPECT_EQ(Matching(peer->record(session), QStringLiteral("^args GetDepoClients ")),
              (QStringList{QStringLiteral("args GetDepoClients PersonCode=%1|KvbCode=|PageNum=1").arg(OwnCode),
                           QStringLiteral("args GetDepoClients PersonCode=%1|KvbCode=|PageNum=2").arg(OwnCode),
                           QStringLiteral("args GetDepoClients PersonCode=%1|KvbCode=|PageNum=1").arg(OwnCode),
                           QStringLiteral("args GetDepoClients PersonCode=%1|KvbCode=|PageNum=2").arg(OwnCode)}));
}

TEST_F(WebServiceClient, EachThreadHasAClientOfItsOwn)
{
    // Kept for the last check: the worker's client must not replace the one belonging to this
    // thread.
    TWebService* mine = &GetWebService();
    TWebService* other = nullptr;
    QString otherAnswer;
    std::thread worker([&] {
        // A Qt database connection may be used only in the thread that created it, so the worker
        // gets one under its own name. The per-thread transaction object is released before the
        // thread ends.
        WithOwnConnection(QStringLiteral("worker"), [&] {
            other = &GetWebService();
            otherAnswer = other->GetApplicationVersion();
            EXPECT_EQ(&GetWebService(), other);
        });
        FreeThreadTransaction();
    });
    // Joining first makes the worker's writes to other and otherAnswer visible here without a
    // lock. From then on the pointer is merely compared, not followed, because the worker's client
    // need not outlive its thread.
    worker.join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, mine);
    // With no data set by a control call, the peer answers with the operation's name followed by
    // "answer".
    EXPECT_EQ(otherAnswer, QStringLiteral("GetApplicationVersion answer"));
    EXPECT_EQ(&GetWebService(), mine);
}

using WebServiceTransfers = WebServiceTest;

// Uploads and downloads through the peer, by size: one call below the
// bound, else parts of the sizes the rule gives.
TEST_F(WebServiceTransfers, PackagesTravelWholeInPartsOfTheRulesSizes)
{
    struct Case {
        qint64 size;
        QList<qint64> parts; // empty: one PutPackageExt call
    };
    // The switch comes at exactly 100000 bytes: 99999 goes in one PutPackageExt, while 100000
    // already uses the parted protocol with a single part.
    const Case cases[] = {
        {1, {}},
        {99999, {}},
        {100000, {100000}},
        {100001, {50001, 50000}},
        {200001, {66667, 66667, 66667}},
        {250000, {83334, 83334, 83332}},
        {300000, {100000, 100000, 100000}},
    };
    TWebService& ws = GetWebService();
    for (const Case& c : cases) {
        // Seeding with the size gives each case its own content, so bytes left over from another
        // case would not match.
        const QByteArray bytes = Bytes(c.size, quint32(c.size));
        const QString name = QStringLiteral("pkg%1.zip").arg(c.size);
        QFile file(work.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out the buffered bytes before SendPackage opens the file by name.
        file.close();
        const qsizetype before = peer->record(session).size();
        ws.SendPackage(file.fileName());
        const QStringList events = peer->record(session).mid(before);
        QStringList expected;
        if (c.parts.isEmpty()) {
            expected << QStringLiteral("call PutPackageExt");
        } else {
            expected << QStringLiteral("call InitTransferIn");
            // For 100001 bytes the expected events are InitTransferIn, PutPackage, part 1/2 50001,
            // PutPackage, part 2/2 50000, GetTransferResult and then the completed line.
            for (int i = 0; i < c.parts.size(); ++i)
                expected << QStringLiteral("call PutPackage")
                         << QStringLiteral("part %1/%2 %3").arg(i + 1).arg(c.parts.size()).arg(c.parts[i]);
            expected << QStringLiteral("call GetTransferResult");
        }
        // The peer reports name, size and digest of the package it holds at the end, so a lost,
        // swapped or altered part shows up here.
        expected << QStringLiteral("completed %1 %2 %3").arg(name).arg(c.size).arg(Sha256(bytes));
        QStringList seen;
        // Argument lines are dropped and call lines cut to their first two words. Part and
        // completed lines stay whole, since their numbers are what is being checked.
        for (const QString& e : events)
            if (!e.startsWith(QLatin1String("args ")))
                seen << (e.startsWith(QLatin1String("call ")) ? e.section(QLatin1Char(' '), 0, 1) : e);
        EXPECT_EQ(seen, expected) << c.size;

        // The same package fetched back: as many GetPackage calls as parts.
        peer->control(session, {{QStringLiteral("package"), bytes}});
        const QString target = work.file(QStringLiteral("back%1.zip").arg(c.size));
        const qsizetype callsBefore = Matching(peer->record(session), QStringLiteral("^GetPackage ")).size();
        // The caller states the size, and the number of parts to fetch follows from it. Sizes sent
        // in one call have an empty list here but still need one fetch, hence the lower limit of 1
        // in the comparison.
        ws.GetPackage(QStringLiteral("P%1").arg(c.size), target, c.size);
        EXPECT_EQ(FileBytes(target), bytes) << c.size;
        EXPECT_EQ(Matching(peer->record(session), QStringLiteral("^GetPackage ")).size() - callsBefore,
                  std::max<qsizetype>(1, c.parts.size()))
            << c.size;
    }
}

// A package sent in one call: a fault of the service is told with its
// description, any other error passes on with its own text.
TEST_F(WebServiceTransfers, AOneCallUploadTellsWhatWentWrong)
{
    QFile file(work.file(QStringLiteral("one.zip")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("small package");
    file.close();
    struct Case {
        QMap<QString, QByteArray> control;
        QString error;
        QString logged;
    };
    const QString fault = QStringLiteral("Отказ в операции PutPackageExt");
    // Both marks of the template are filled with the same text. The word for description appears
    // twice because the client adds it in front of a peer text that already begins with it. The
    // second case empties faultOn, which would otherwise stay set and hide the empty answer.
    const Case cases[] = {
        {{{QStringLiteral("faultOn"), "PutPackageExt"}, {QStringLiteral("fault"), "info"}},
         QStringLiteral("Ошибка: %1; Описание: Описание: %1").arg(fault),
         QStringLiteral("WS PutPackageExt: Error = %1; ErrorDesc = Описание: %1").arg(fault)},
        {{{QStringLiteral("faultOn"), ""}, {QStringLiteral("answer"), "zero"}},
         QStringLiteral("Вебсервис не запущен. Повторите попытку позже!"),
         QStringLiteral("WS PutPackageExt: Error = Вебсервис не запущен. Повторите попытку позже!")},
    };
    for (const Case& c : cases) {
        peer->control(session, c.control);
        EXPECT_EQ(ErrorOf([&] { GetWebService().SendPackage(file.fileName()); }), c.error);
        EXPECT_TRUE(LogText().contains(c.logged)) << c.logged.toStdString();
    }
    EXPECT_TRUE(Matching(peer->record(session), QStringLiteral("^completed")).isEmpty());
}

TEST_F(WebServiceTransfers, AnEmptyPackageFetchesNothingAndWritesNoFile)
{
    const QString target = work.file(QStringLiteral("empty.zip"));
    // Size 0 gives an empty list of parts, so there is nothing to request and no file is created.
    GetWebService().GetPackage(QStringLiteral("P0"), target, 0);
    EXPECT_FALSE(QFile::exists(target));
    // The pattern has no anchor on purpose: it finds the operation in call lines as well as in the
    // peer's own GetPackage lines.
    EXPECT_TRUE(Matching(peer->record(session), QStringLiteral("GetPackage")).isEmpty());
}

TEST_F(WebServiceTransfers, AShortPartFailsAndWritesNoFile)
{
    // The peer holds 1000 bytes while the caller expects 1001. One missing byte is enough to fail
    // the transfer, and no incomplete file is left under the target name.
    peer->control(session, {{QStringLiteral("package"), Bytes(1000, 3)}});
    const QString target = work.file(QStringLiteral("short.zip"));
    EXPECT_EQ(ErrorOf([&] { GetWebService().GetPackage(QStringLiteral("P"), target, 1001); }), WSCommonErrorText);
    EXPECT_FALSE(QFile::exists(target));
}

// A fault in a parted upload raises, so that the send run does not count
// the package as delivered; the service's text is still shown as a warning.
TEST_F(WebServiceTransfers, AFaultDuringAPartedUploadRaisesAndNothingIsCompleted)
{
    // 250000 bytes travel as three parts, so a complete run would make three PutPackage calls. The
    // lists below show that sending stops at the fault: when part 2 fails, neither part 3 nor
    // GetTransferResult follows.
    const QByteArray bytes = Bytes(250000, 5);
    QFile file(work.file(QStringLiteral("big.zip")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    struct Case {
        QByteArray faultOn;
        QStringList calls; // what reached the peer
    };
    const Case cases[] = {
        {"InitTransferIn", {QStringLiteral("InitTransferIn")}},
        {"PutPackage:2", {QStringLiteral("InitTransferIn"), QStringLiteral("PutPackage"), QStringLiteral("PutPackage")}},
        {"GetTransferResult", {QStringLiteral("InitTransferIn"), QStringLiteral("PutPackage"), QStringLiteral("PutPackage"),
                               QStringLiteral("PutPackage"), QStringLiteral("GetTransferResult")}},
    };
    for (const Case& c : cases) {
        // Messages and record both accumulate over the cases, so their sizes are noted before each
        // one.
        const size_t shownBefore = messages.Messages().size();
        const qsizetype recordBefore = peer->record(session).size();
        peer->control(session, {{QStringLiteral("faultOn"), c.faultOn}, {QStringLiteral("fault"), "info"}});
        // The last call that reached the peer is the one that failed, so its name completes the
        // expected text.
        const QString text = QStringLiteral("Описание: Отказ в операции ") + c.calls.last();
        EXPECT_EQ(ErrorOf([&] { GetWebService().SendPackage(file.fileName()); }), text) << c.faultOn.constData();
        // The text is shown exactly once, and it is the same text that is raised.
        EXPECT_EQ(Texts().mid(qsizetype(shownBefore)), QStringList{text}) << c.faultOn.constData();
        QStringList calls;
        for (const QString& line : Matching(peer->record(session).mid(recordBefore), QStringLiteral("^call ")))
            calls << line.section(QLatin1Char(' '), 1, 1);
        EXPECT_EQ(calls, c.calls) << c.faultOn.constData();
    }
    const QStringList record = peer->record(session);
    // Checked over all three cases together: not even the fault in GetTransferResult, after all
    // parts had arrived, leaves a completed package.
    EXPECT_TRUE(Matching(record, QStringLiteral("^completed")).isEmpty()) << record.join(QLatin1Char('\n')).toStdString();
}

} // namespace
