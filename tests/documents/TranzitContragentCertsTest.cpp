// The certificates of a transit participant as the directory stores them:
// their names for sealing and checking, and whether a certificate is held
// under a power of attorney valid on a day.

#include "documents/transit/TranzitContragentCerts.h"

#include "ChainTemplates.h"
#include "QStringPrinter.h"
#include "ThreadModule.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class TranzitContragentCerts : public ChainDatabaseTest
{
protected:
    bool sharesDatabase() const override { return true; }

    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        // The checks in the base set-up do not leave this function by themselves, so without this
        // return the module would be built on a database that may not have been opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module.emplace(db());
    }

    void TearDown() override
    {
        // The module was built from db(), so it goes before the base class tears down. After an
        // early return in SetUp the optional is empty and the reset does nothing.
        m_module.reset();
        ChainDatabaseTest::TearDown();
    }

    // A participant whose certificates column holds the text (NULL for a null text).
    void AddParticipant(const QString& code, int id, const QString& certificates)
    {
        // A null text becomes the SQL word NULL, while an empty but non-null one would be stored
        // as ''. Quotes are doubled in the certificates only, so a code passed here must hold
        // none.
        Exec(QStringLiteral("insert into tranzit_contragents (person_code, tranzit_contragent_id, certificates) "
                            "values ('%1', %2, %3)")
                 .arg(code)
                 .arg(id)
                 .arg(certificates.isNull() ? QStringLiteral("NULL")
                                            : QStringLiteral("'%1'").arg(QString(certificates).replace(
                                                  QLatin1Char('\''), QStringLiteral("''")))));
    }

    std::optional<ScopedThreadModule> m_module;
};

const QDate kDay(2025, 3, 10);

// A power of attorney with its start and end ("dd.mm.yyyy" or empty).
QString Dover(const char* start, const char* end)
{
    // Empty arguments leave both date elements in place with no text, which stands for a bound
    // that is not set.
    return QStringLiteral("<dover><dover_num>Д-1</dover_num><dover_date>%1</dover_date>"
                          "<dover_end_date>%2</dover_end_date></dover>")
        .arg(QLatin1String(start), QLatin1String(end));
}

// The name and the powers go in as raw XML, so several Dover results can be joined, but a name
// must hold no markup characters.
QString Cert(const QString& name, const QString& dovers = QString())
{
    return QStringLiteral("<cert><name>%1</name>%2</cert>").arg(name, dovers);
}

QString Certs(const QString& certs)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><certs>%1</certs>").arg(certs);
}

} // namespace

TEST_F(TranzitContragentCerts, TheNamesComeInStoredOrderOnePerLine)
{
    AddParticipant(QStringLiteral("TRZ001"), 9201,
                   Certs(Cert(QStringLiteral("Иванов И.И. ключ 1")) + Cert(QStringLiteral("Петров П.П."), Dover("", ""))));
    // A stored text without the declaration reads the same.
    AddParticipant(QStringLiteral("TRZ002"), 9202, QStringLiteral("<certs><cert><name>Сидоров</name></cert></certs>"));
    AddParticipant(QStringLiteral("TRZ003"), 9203, QString());
    // This column holds a well-formed list without a certificate, unlike the NULL of the row
    // before; both must give an empty text.
    AddParticipant(QStringLiteral("TRZ004"), 9204, Certs(QString()));

    EXPECT_EQ(GetTranzitContragentCertNames(QStringLiteral("TRZ001")),
              QStringLiteral("Иванов И.И. ключ 1\r\nПетров П.П."));
    EXPECT_EQ(GetTranzitContragentCertNames(QStringLiteral("TRZ002")), QStringLiteral("Сидоров"));
    EXPECT_EQ(GetTranzitContragentCertNames(QStringLiteral("TRZ003")), QString()) << "no certificates";
    EXPECT_EQ(GetTranzitContragentCertNames(QStringLiteral("TRZ004")), QString()) << "an empty list";
    EXPECT_EQ(GetTranzitContragentCertNames(QStringLiteral("NOBODY")), QString());
    EXPECT_EQ(GetTranzitContragentCertNames(QStringLiteral("TRZ001' or '1'='1")), QString()) << "the code is bound";
}

TEST_F(TranzitContragentCerts, ACertificateIsHeldUnderAPowerOfAttorneyValidOnTheDay)
{
    struct Case
    {
        const char* name;
        QString certs;
        const char* certName;
        bool held;
        bool hasPowers;
    };
    const QString key = QStringLiteral("Ключ А");
    // The day asked about is 10.03.2025 and both ends count: a power ending on 09.03 or starting
    // on 11.03 fails, one running from 10.03 to 10.03 holds. One valid power is enough. In the
    // case with two certificates of one name, the second has no powers and would be held on its
    // own, yet the expired first one settles the answer.
    const Case cases[] = {
        {"no powers of attorney", Cert(key), "Ключ А", true, false},
        {"the only one ended the day before", Cert(key, Dover("01.01.2024", "09.03.2025")), "Ключ А", false, true},
        {"one expired, one open-ended", Cert(key, Dover("", "01.02.2025") + Dover("01.01.2025", "")), "Ключ А", true,
         true},
        {"starting the day after", Cert(key, Dover("11.03.2025", "")), "Ключ А", false, true},
        {"starting and ending on the day", Cert(key, Dover("10.03.2025", "10.03.2025")), "Ключ А", true, true},
        {"a name in other letter case is another certificate", Cert(key), "ключ а", false, false},
        {"the first certificate of the name decides", Cert(key, Dover("", "01.01.2020")) + Cert(key), "Ключ А", false,
         true},
        {"no such certificate", Cert(QStringLiteral("Ключ Б")), "Ключ А", false, false},
    };
    // The id is raised before use, so the cases get 9301 to 9308 and a participant each.
    int id = 9300;
    for (const Case& c : cases) {
        const QString code = QStringLiteral("TRZ%1").arg(++id);
        AddParticipant(code, id, Certs(c.certs));
        // The flag starts as the opposite of the expected value, so a call that leaves it
        // untouched fails the check.
        bool hasPowers = !c.hasPowers;
        EXPECT_EQ(CheckTranzitContragentCert(code, QString::fromUtf8(c.certName), hasPowers, kDay), c.held) << c.name;
        EXPECT_EQ(hasPowers, c.hasPowers) << c.name;
    }
    // Starting from true shows that the flag is cleared for an unknown participant too.
    bool hasPowers = true;
    EXPECT_FALSE(CheckTranzitContragentCert(QStringLiteral("NOBODY"), key, hasPowers, kDay));
    EXPECT_FALSE(hasPowers);
}
