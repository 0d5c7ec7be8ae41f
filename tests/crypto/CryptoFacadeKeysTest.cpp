// The crypto facade's key lists and the depository's certificates and
// revocation lists brought from the database into the provider's store.
#include "FacadeTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "crypto/VcertWrapper.h"
#include "documents/ports/ChooseOneOf.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks how Initialize brings the depository's certificates and revocation lists from the
// database into the provider's store, and how it keeps the sig_keys list in step. Each test first
// writes rows of certificates, sig_keys or revocation lists, then initialises the facade once or
// twice and compares the tables, the log and the messages shown. The log tells whether the
// provider was called at all, since every attempt to add a certificate leaves an AddCertificate
// line. Rows have to be in place before Initialize, which does the work being tested.
const QString kYesterday = QStringLiteral("now() - interval '1 day'");
const QString kNotAdded = QStringLiteral(
    "Не удалось добавить следующие сертификаты ключей электронной подписи уполномоченных представителей КВБ в "
    "локальный справочник пользователя (ЛСП) программного обеспечения \"Справочник сертификатов\" \r\n");

// Adds shorthand for writing the depository's certificate rows and two readings of its sig_keys
// rows: one that notices rewriting and one that shows just the subjects.
class CryptoFacadeKeys : public CryptoFacadeOwnKeyTest
{
protected:
    // The depository's certificate of the test PKI as a row of its latest set.
    void AddDepositoryRow(const QString& name, const QString& keyId = QString())
    {
        // Without a key id of its own the row gets the certificate's real serial number; a test
        // passes one to vary its spelling. The date goes in as an SQL expression, which the
        // database evaluates.
        AddCertificateRow(KVBPersonCode, keyId.isEmpty() ? Serial(name) : keyId, Subject(name), CertificateDer(name),
                          kYesterday, true);
    }
    // The depository's sig_keys rows, each with the transaction that wrote it.
    QString DepositoryKeys()
    {
        // In PostgreSQL xmin is the id of the transaction that wrote the row version. A row
        // deleted and inserted again with the same subject therefore reads differently, say
        // CN=A@741 and then CN=A@745, so equal results before and after prove that nothing was
        // written.
        return Column(QStringLiteral("select key_id || '@' || xmin::text from sig_keys where person_code = '%1' "
                                     "order by key_id")
                          .arg(KVBPersonCode));
    }
    QString DepositorySubjects()
    {
        return Column(
            QStringLiteral("select key_id from sig_keys where person_code = '%1' order by key_id").arg(KVBPersonCode));
    }
};

TEST_F(CryptoFacadeKeys, TheDepositoryKeysAreFoundInAListOfLinesOfAnySeparator)
{
    // A list written with LF alone between its subjects.
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep1")) + QLatin1Char('\n') + Subject(QStringLiteral("dep2")));
    Facade().Initialize(true, false);

    EXPECT_TRUE(Facade().IsKVBKey(Subject(QStringLiteral("dep2"))));
    // Subjects are compared without regard to case.
    EXPECT_TRUE(Facade().IsKVBKey(Subject(QStringLiteral("dep1")).toUpper()));
    EXPECT_FALSE(Facade().IsKVBKey(Subject(QStringLiteral("p2001"))));
    // An empty subject must not match, even though splitting a list into lines could yield empty
    // entries.
    EXPECT_FALSE(Facade().IsKVBKey(QString()));
}

TEST_F(CryptoFacadeKeys, CertificatesInTheStoreAndListedWriteNothing)
{
    // The serial number as some sets write it, with colons.
    const QString serial = Serial(QStringLiteral("dep1"));
    // A serial such as 0A1B2C is stored as 0A:1B2C. If the colon counted in the comparison, the
    // certificate would seem to be absent from the store and an AddCertificate line would follow.
    AddDepositoryRow(QStringLiteral("dep1"), serial.left(2) + QLatin1Char(':') + serial.mid(2));
    AddDepositoryRow(QStringLiteral("dep2"));
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep1")));
    // The upper-case subject must still count as listed, or the rows would be rewritten and their
    // xmin change.
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep2")).toUpper());
    const QString before = DepositoryKeys();

    Facade().Initialize(true, false);

    EXPECT_EQ(DepositoryKeys(), before);
    EXPECT_FALSE(LogText().contains(QStringLiteral("AddCertificate:")));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
}

// Both certificates are listed, but a third subject belongs to no certificate of the set, which is
// enough for the list to be written anew from the set. The row of the other participant shows that
// the rewriting is limited to the depository's person code.
TEST_F(CryptoFacadeKeys, AnExtraListedKeyMakesTheDepositoryRowsRewritten)
{
    AddDepositoryRow(QStringLiteral("dep1"));
    AddDepositoryRow(QStringLiteral("dep2"));
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep1")));
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep2")));
    AddSigKey(KVBPersonCode, QStringLiteral("CN=Прежний ключ"));
    AddSigKey(QStringLiteral("OWN000000001"), QStringLiteral("CN=Свой"));

    Facade().Initialize(true, false);

    QStringList expected{Subject(QStringLiteral("dep1")), Subject(QStringLiteral("dep2"))};
    // The helper returns its rows ordered by key_id, so the expected subjects are sorted as well.
    expected.sort();
    EXPECT_EQ(DepositorySubjects(), expected.join(QLatin1Char(',')));
    EXPECT_EQ(Column(QStringLiteral("select key_id from sig_keys where person_code = 'OWN000000001'")),
              QStringLiteral("CN=Свой"));
}

// Two of the three certificates are refused with codes that count as final: their rows are
// deleted, the user is told nothing, and the log keeps the codes.
TEST_F(CryptoFacadeKeys, CertificatesTheProviderRefusesForGoodLoseTheirRows)
{
    AddDepositoryRow(QStringLiteral("dep1"));
    AddDepositoryRow(QStringLiteral("expired"));
    AddDepositoryRow(QStringLiteral("stranger"));
    AddSigKey(KVBPersonCode, QStringLiteral("CN=Прежний ключ"));

    Facade().Initialize(true, false);

    EXPECT_EQ(Column(QStringLiteral("select subj from certificates")), Subject(QStringLiteral("dep1")));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
    // The number is formatted in decimal, so the log must contain 3765436473 here, not the
    // hexadecimal form.
    EXPECT_TRUE(LogText().contains(QStringLiteral(", ErCode =%1").arg(0xE0700039u)));
    EXPECT_TRUE(LogText().contains(QStringLiteral(", ErCode =%1").arg(0xE0700035u)));
    // The depository's list is what is left of its set.
    EXPECT_EQ(DepositorySubjects(), Subject(QStringLiteral("dep1")));
    EXPECT_TRUE(Facade().IsKVBKey(Subject(QStringLiteral("dep1"))));
    // Their rows gone, the next initialisation tries nothing again.
    const qsizetype tried = LogText().count(QStringLiteral("AddCertificate:"));
    // One attempt each for expired and stranger; dep1 is already in the store and needs none.
    EXPECT_EQ(tried, 2);
    Facade().Done();
    Facade().Initialize(true, false);
    // The log keeps growing across sessions, so an unchanged count means the second Initialize
    // made no attempt.
    EXPECT_EQ(LogText().count(QStringLiteral("AddCertificate:")), tried);
}

// A refusal with another code is not final: the certificate row stays, the user gets a message
// naming the subject and the code, and sig_keys is left as it was although it differs from the
// set.
TEST_F(CryptoFacadeKeys, AnyOtherRefusalIsListedAndLeavesTheListAlone)
{
    AddDepositoryRow(QStringLiteral("dep1"));
    AddCertificateRow(KVBPersonCode, QStringLiteral("BAD1"), QStringLiteral("CN=Испорченный"), "not a certificate",
                      kYesterday, true);
    AddSigKey(KVBPersonCode, QStringLiteral("CN=Прежний ключ"));
    const QString before = DepositoryKeys();

    Facade().Initialize(true, false);

    ASSERT_EQ(Texts(TMessageKind::Info).size(), 1);
    const QString text = Texts(TMessageKind::Info)[0];
    // The code stands in brackets in decimal, here [3765436422].
    EXPECT_TRUE(text.startsWith(kNotAdded + QStringLiteral("\r\nCN=Испорченный [%1]").arg(0xE0700006u)))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\nДля получения дополнительных инструкций обратитесь \r\nна сайт "
                                             "\"КВБ\" \r\nили по телефону ") +
                              KVBSupportPhone))
        << text.toStdString();
    EXPECT_EQ(DepositoryKeys(), before);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from certificates")).toInt(), 2);
}

TEST_F(CryptoFacadeKeys, ACertificateQueryThatFailsReadsAsNoRowsAndSparesTheCallersTransaction)
{
    AddDepositoryRow(QStringLiteral("dep1"));
    AddSigKey(KVBPersonCode, QStringLiteral("CN=Прежний ключ"));
    // Renaming a column the query uses makes it fail inside the database, while the table and its
    // row remain.
    Exec(QStringLiteral("alter table certificates rename column not_after_private to valid_until"));
    const QString before = DepositoryKeys();

    // PostgreSQL refuses further statements in a transaction after an error unless it is rolled
    // back to a savepoint. The insert after Initialize therefore succeeds only if the failed query
    // has not spoiled the caller's transaction.
    InThreadTransaction([&] {
        Facade().Initialize(true, false);
        ExecParamSQL(QStringLiteral("insert into sig_keys (key_id, person_code) values (:P0, :P1)"),
                     {QStringLiteral("CN=Свой"), QStringLiteral("OWN000000001")});
    });

    EXPECT_TRUE(Facade().Initialized());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(LogText().contains(QStringLiteral("LoadKVBCertificates: ")));
    EXPECT_FALSE(LogText().contains(QStringLiteral("AddCertificate:")));
    // A failed query yields no rows, but that must not be taken as an empty set and clear the
    // list.
    EXPECT_EQ(DepositoryKeys(), before);
    EXPECT_EQ(Column(QStringLiteral("select key_id from sig_keys where person_code = 'OWN000000001'")),
              QStringLiteral("CN=Свой"));
}

// Mode 0 reads back as umNone, and the lists in the table are loaded all the same.
TEST_F(CryptoFacadeKeys, RevocationListsOfTheTableAreLoadedInModeNone)
{
    SetCrlMode(QStringLiteral("0"));
    AddCrlRow(1, CrlDer(QStringLiteral("root2001")));
    AddCrlRow(2, CrlDer(QStringLiteral("root2001-old")));
    AddCrlRow(3, "not a list");
    AddCrlRow(4, CrlDer(QStringLiteral("rsaca")), QStringLiteral("RSA"));

    Facade().Initialize(true, false);

    EXPECT_EQ(Facade().CrlUpdateMode(), umNone);
    const QString log = LogText();
    // Four rows give a count of three because the one marked RSA is left out. Of those three, list
    // 1 loads, list 2 is logged as refused, and list 3 is refused and also shown to the user.
    EXPECT_TRUE(log.contains(QStringLiteral("Количество СОС =3"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Загружено.")), 1);
    const QString line = QStringLiteral("Не удалось добавить COC (справочник отозванных сертификатов) crl_id=%1");
    // An older list than the one held is only logged.
    EXPECT_TRUE(log.contains(line.arg(2))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(", ErrorCode = E0700087")));
    ASSERT_EQ(Texts(TMessageKind::Info).size(), 1);
    const QString text = Texts(TMessageKind::Info)[0];
    // The carriage return straight after the id pins it to exactly 3, where a bare prefix would
    // also accept 30.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n") + line.arg(3) + QLatin1Char('\r'))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(", ErrorCode = E0700006"))) << text.toStdString();
    EXPECT_FALSE(text.contains(line.arg(2)));
}

// The depository's certificates and the revocation lists reach the provider
// through files of a folder the initialisation makes for itself: files another
// account put in the temporary folder under the names those files bear are
// neither read, overwritten nor deleted, and nothing is left beside them.
TEST_F(CryptoFacadeKeys, CertificatesAndRevocationListsPassThroughAFolderOfTheirOwn)
{
    // A store without the depository's certificate, chosen of the two profiles:
    // the certificate comes from its row.
    UseProfile(QStringLiteral("bare"), {QStringLiteral("p2001")}, {QStringLiteral("root2001"), QStringLiteral("p2001")},
               {QStringLiteral("root2001")});
    // Picks the profile by name, so the test does not depend on the order in which the profiles
    // are offered.
    struct TChooseBare : IChooseOneOf
    {
        int ChooseOneOf(const QStringList& variants, const QString&, const QString&, int, const QStringList&,
                        TComboStyle, bool, bool) override
        {
            return int(variants.indexOf(QStringLiteral("bare")));
        }
    } chooseBare;
    // Declared after the chooser it refers to, and so destroyed before it.
    const ScopedChooseOneOf chooser(chooseBare);
    SetCrlMode(QStringLiteral("0"));
    AddCrlRow(1, CrlDer(QStringLiteral("root2001")));
    AddDepositoryRow(QStringLiteral("dep1"));
    // This subject is not dep1's, so the list has to change, and the later check can see that the
    // certificate from the row was accepted.
    AddSigKey(KVBPersonCode, QStringLiteral("CN=Прежний ключ"));
    // Kept in name order, because the folder listing below is sorted by name and compared with
    // this list as it stands.
    const QStringList planted{QStringLiteral("cert.cer"), QStringLiteral("crl.crl")};
    for (const QString& name : planted)
        temp.write(name, "theirs");

    Facade().Initialize(true, false);

    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
    // Shows that the certificate really was handed to the provider; had it been found in the
    // store, the planted files would prove nothing about it.
    EXPECT_TRUE(LogText().contains(QStringLiteral("AddCertificate: ") + KVBPersonCode));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Загружаем СОС crl_id=1")));
    EXPECT_EQ(DepositorySubjects(), Subject(QStringLiteral("dep1")));
    // Hidden entries and folders are listed too, so a working folder left behind would fail the
    // comparison.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), planted);
    for (const QString& name : planted) {
        QFile file(temp.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), QByteArray("theirs")) << name.toStdString();
    }
}

} // namespace
