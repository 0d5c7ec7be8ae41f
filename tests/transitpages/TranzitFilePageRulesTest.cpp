// What the transit file page decides without a window.
#include "pages/transit/TranzitFilePageRules.h"

#include "documents/transit/TranzitUtils.h"

#include <gtest/gtest.h>

namespace {

// The expected names show the rule: names are compared without regard to case, the number goes
// before the last dot, and the case of the chosen name is kept. When a1.txt is taken as well, the
// next digit is added to the name already tried, so a.txt becomes a12.txt and not a2.txt. A name
// whose dot comes first, such as .profile, counts as having no extension, and the number goes at
// its end.
TEST(TranzitFilePageRules, AFileJoinsTheListUnderAFreeName)
{
    const struct
    {
        const char* chosen;
        QStringList listed;
        const char* name;
    } cases[] = {
        {"a.txt", {}, "a.txt"},
        {"a.txt", {QStringLiteral("a.txt")}, "a1.txt"},
        {"A.TXT", {QStringLiteral("a.txt")}, "A1.TXT"},
        {"readme", {QStringLiteral("readme")}, "readme1"},
        {"a.txt", {QStringLiteral("A.txt"), QStringLiteral("a1.txt")}, "a12.txt"},
        {"arch.tar.gz", {QStringLiteral("arch.tar.gz")}, "arch.tar1.gz"},
        {".profile", {QStringLiteral(".profile")}, ".profile1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTranzitFilePageRules::FreeFileName(QLatin1String(c.chosen), c.listed), QLatin1String(c.name))
            << c.chosen;
}

// The tilde goes in front of the extension, and the stored extension is upper case whatever the
// case of the chosen one. The match needs the dot: a file named just sgn keeps its name, as does
// one with another extension.
TEST(TranzitFilePageRules, ASignatureFileIsStoredUnderTildeSgn)
{
    EXPECT_EQ(TTranzitFilePageRules::StoredFileName(QStringLiteral("letter.SGN")), QStringLiteral("letter.~SGN"));
    EXPECT_EQ(TTranzitFilePageRules::StoredFileName(QStringLiteral("letter.sgn")), QStringLiteral("letter.~SGN"));
    EXPECT_EQ(TTranzitFilePageRules::StoredFileName(QStringLiteral("letter.sig")), QStringLiteral("letter.sig"));
    EXPECT_EQ(TTranzitFilePageRules::StoredFileName(QStringLiteral("sgn")), QStringLiteral("sgn"));
}

TEST(TranzitFilePageRules, TheOrderTypeGivesTheVariantItsFilesAndWhatMayBeAdded)
{
    const struct
    {
        const char* type;
        TranzitFilePageDocType variant;
        bool files;
        // KVB0STND is the one row here with TRZT; the other rows, 4RESTR01 among them, share
        // TRZT_PRM.
        const char* fileType;
        // The expected answer when the list already holds a file, which is CanAddFile with its
        // last argument false. The next field is the answer for an empty list.
        bool addToFilledList;
        bool addToEmptyList;
    } cases[] = {
        {"KVB0STND", tdtSTND, true, "TRZT", true, true},
        {"4RESTR08", tdtRegister, true, "TRZT_PRM", false, true},
        {"4RESTR47", tdtRegister, true, "TRZT_PRM", false, true},
        {"4FKOTCH", tdtFKExtract, true, "TRZT_PRM", false, true},
        {"FATCA", tdtFATCA, true, "TRZT_PRM", false, true},
        {"5RESTR20", tdtTranzit, true, "TRZT_PRM", true, true},
        {"4RESTR01", tdtTranzit, false, "TRZT_PRM", false, false},
    };
    // The later calls take the variant from the table and not the result of DocTypeOf, so a wrong
    // mapping fails on its own line and does not drag the other checks with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QLatin1String(c.type);
        EXPECT_EQ(TTranzitFilePageRules::DocTypeOf(type), c.variant);
        // The variant alone does not decide this: 5RESTR20 and 4RESTR01 are both tdtTranzit, yet
        // just the first shows files, so the order type must be passed along.
        EXPECT_EQ(TTranzitFilePageRules::ShowsFiles(c.variant, type), c.files);
        EXPECT_EQ(TTranzitFilePageRules::FileType(c.variant), QLatin1String(c.fileType));
        EXPECT_EQ(TTranzitFilePageRules::CanAddFile(c.variant, type, false, false), c.addToFilledList);
        EXPECT_EQ(TTranzitFilePageRules::CanAddFile(c.variant, type, false, true), c.addToEmptyList);
    }
    // A voting document takes one file.
    EXPECT_TRUE(TTranzitFilePageRules::CanAddFile(tdtSTND, QStringLiteral("KVB0STND"), true, true));
    // The same type and variant accept a second file in the table above, where the third argument
    // is false. With it true, a list that is not empty refuses.
    EXPECT_FALSE(TTranzitFilePageRules::CanAddFile(tdtSTND, QStringLiteral("KVB0STND"), true, false));
    // For this register the last argument alone turns the answer round. KVB0STND gives false even
    // with the value that makes the register true.
    EXPECT_TRUE(TTranzitFilePageRules::OwnFilesOnly(tdtRegister, QStringLiteral("4RESTR08"), false));
    EXPECT_FALSE(TTranzitFilePageRules::OwnFilesOnly(tdtRegister, QStringLiteral("4RESTR08"), true));
    EXPECT_FALSE(TTranzitFilePageRules::OwnFilesOnly(tdtSTND, QStringLiteral("KVB0STND"), false));
    EXPECT_EQ(TTranzitFilePageRules::RegisterRoot(QStringLiteral("4RESTR48")), QStringLiteral("REGISTER_OF_SHAREHOLDERS_LIST"));
    // The two types share a beginning, so this pair shows that PARTAD_RCI is not taken for PARTAD.
    EXPECT_EQ(TTranzitFilePageRules::DefaultVersion(QStringLiteral("PARTAD_RCI")), QStringLiteral("FRCI_08_02"));
    EXPECT_EQ(TTranzitFilePageRules::DefaultVersion(QStringLiteral("PARTAD")), QStringLiteral("1.2"));
}

TEST(TranzitFilePageRules, TheVotingSubjectIsBuiltFromIsinAndDateAndReadBack)
{
    // The subject is the prefix CA_Instr_, the ISIN, an underscore and the date as day.month.year
    // with leading zeros, so 14 May 2026 is written 14.05.2026. The parser below has to accept
    // exactly this form.
    const QString subject = TTranzitFilePageRules::VotingSubject(QStringLiteral("RU0009029540"), QDate(2026, 5, 14));
    EXPECT_EQ(subject, QStringLiteral("CA_Instr_RU0009029540_14.05.2026"));
    QString isin;
    QDate date;
    ASSERT_TRUE(TTranzitFilePageRules::ParseVotingSubject(subject, isin, date));
    EXPECT_EQ(isin, QStringLiteral("RU0009029540"));
    EXPECT_EQ(date, QDate(2026, 5, 14));

    // A new voting document's subject names neither; a date that does not parse stays unset.
    isin = QStringLiteral("x");
    // The date still holds 14.05.2026 from the first parse. It is reset here because a date part
    // that does not parse leaves it as it was. The ISIN is set to x for the opposite reason: to
    // show that an empty part overwrites it.
    date = QDate();
    ASSERT_TRUE(TTranzitFilePageRules::ParseVotingSubject(QStringLiteral("CA_Instr__"), isin, date));
    EXPECT_EQ(isin, QString());
    EXPECT_FALSE(date.isValid());
    // A subject without the prefix is refused through the return value, so a caller has to look at
    // it before using the two output arguments.
    EXPECT_FALSE(TTranzitFilePageRules::ParseVotingSubject(QStringLiteral("Тема"), isin, date));
    // Both parts may be empty and the subject still counts as a voting one, which lets a new
    // document be recognised before its ISIN and date are entered.
    EXPECT_TRUE(TTranzitFilePageRules::IsVotingSubject(QStringLiteral("CA_Instr__")));
    EXPECT_FALSE(TTranzitFilePageRules::IsVotingSubject(QStringLiteral("Тема")));

    // Today is passed in, so the result does not hang on the clock of the machine running the
    // test.
    const QDate today(2026, 12, 16);
    EXPECT_TRUE(TTranzitFilePageRules::DeliveryTimePast(QDate(2026, 12, 15), today));
    // The last day itself still counts as in time; the delivery time is past from the day after.
    EXPECT_FALSE(TTranzitFilePageRules::DeliveryTimePast(today, today));
    // Qt sorts an invalid QDate before a valid one, so a bare less-than would call an empty date
    // past. An empty date must mean no limit.
    EXPECT_FALSE(TTranzitFilePageRules::DeliveryTimePast(QDate(), today));
}

using TToggle = TTranzitFilePageRules::TEnvelopeToggleKind;

// The order type is weighed first: when it sets the envelope, a change away from it is told, with
// no choice. Otherwise a change away from the directory's value is asked about, and opening a
// document sent through the agent gets the agent's text in place of the directory's. If neither
// the type nor the directory sets a value, nothing is said, even through the agent.
TEST(TranzitFilePageRules, TogglingTheClosedEnvelopeIsToldOrAskedByWhatFixesIt)
{
    const QString fixedOpen = QStringLiteral("Для данного документа доступен только способ отправки «Открытый конверт»");
    const QString agent = QStringLiteral("Через трансфер-агента документ должен отправляться \"закрытым конвертом\".\r Вы "
                                         "уверены, что хотите изменить способ отправки?");
    const QString directoryClosed = QStringLiteral("В справочнике «Участники транзита» для данного получателя "
                                                   "установлен способ отправки «Закрытый конверт».\r Вы уверены, что "
                                                   "хотите изменить способ отправки?");
    // QString::replace changes the string it is called on, so it works on a copy and the closed
    // text stays usable in the table.
    const QString directoryOpen = QString(directoryClosed).replace(QStringLiteral("Закрытый"), QStringLiteral("Открытый"));
    const struct
    {
        const char* name;
        int type;
        int directory;
        bool viaAgent;
        // The state after the click, not before it: the row where the user opens the envelope
        // carries false.
        bool closedNow;
        TToggle kind;
        QString text;
        // The state the box returns to when the change does not stand, the opposite of closedNow
        // in the told and asked rows. In the None rows it is a filler.
        bool closedIfRefused;
    } cases[] = {
        {"the order type fixes it open", etOpen, etClosed, false, true, TToggle::Told, fixedOpen, false},
        {"the order type's own value", etOpen, etClosed, false, false, TToggle::None, QString(), false},
        {"through the agent, opened", etInDocument, etClosed, true, false, TToggle::Asked, agent, true},
        {"the directory's closed envelope opened", etInDocument, etClosed, false, false, TToggle::Asked,
         directoryClosed, true},
        {"the directory's open envelope closed", etInDocument, etOpen, false, true, TToggle::Asked, directoryOpen, false},
        {"through the agent, closed against the directory", etInDocument, etOpen, true, true, TToggle::Asked,
         directoryOpen, false},
        {"back to the directory's value", etInDocument, etClosed, false, true, TToggle::None, QString(), false},
        {"nothing fixes it", etInDocument, etInDocument, true, false, TToggle::None, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = TTranzitFilePageRules::EnvelopeToggle(c.type, c.directory, c.viaAgent, c.closedNow);
        EXPECT_EQ(answer.kind, c.kind);
        EXPECT_EQ(answer.text, c.text);
        // With None there is nothing to put back, so closedIfRefused has no meaning and is left
        // out of the comparison.
        if (c.kind != TToggle::None)
            EXPECT_EQ(answer.closedIfRefused, c.closedIfRefused);
    }
    EXPECT_EQ(TTranzitFilePageRules::EncryptedOf(etClosed), QStringLiteral("Y"));
    EXPECT_EQ(TTranzitFilePageRules::EncryptedOf(etOpen), QStringLiteral("N"));
    EXPECT_EQ(TTranzitFilePageRules::EncryptedOf(etInDocument), QString());
}

TEST(TranzitFilePageRules, ATransferAgentDocumentIsCheckedOnEveryCondition)
{
    // The starting facts meet every condition and give no finding. Each later variation starts
    // from them, so a finding can be traced to the facts changed.
    TTranzitFilePageRules::TTransferAgentFacts facts;
    facts.registrar = QStringLiteral("MR0000000007");
    facts.recipient = QStringLiteral("MC0000100000");
    facts.orderType = QStringLiteral("4RESTR08");
    facts.registrarInTA = true;
    facts.operationAllowed = true;
    facts.storeInKvb = true;
    facts.closedEnvelope = true;
    EXPECT_TRUE(TTranzitFilePageRules::TransferAgentFindings(facts).empty());

    // Cuts each finding down to its control, a colon and the first two words of its text. The
    // order and the control are thus compared in full, without repeating whole messages here.
    const auto controls = [](const TTranzitFilePageRules::TTransferAgentFacts& f) {
        QStringList found;
        for (const auto& finding : TTranzitFilePageRules::TransferAgentFindings(f))
            found << finding.control + QLatin1Char(':') + finding.text.section(QLatin1Char(' '), 0, 1);
        return found;
    };
    auto refused = facts;
    refused.operationAllowed = false;
    EXPECT_EQ(controls(refused), QStringList{QStringLiteral("cbTransferAgentContract:Операция 4RESTR08")});
    // A registrar not in the directory is told so, and its operations are not weighed.
    refused.registrarInTA = false;
    // operationAllowed is still false from the step above, yet the list below has no finding about
    // the operation.
    refused.storeInKvb = false;
    refused.closedEnvelope = false;
    refused.recipientEnvelopeOpen = true;
    // The parentheses around the list are needed: the macro would otherwise take the commas
    // between the braces as separators of its own arguments.
    EXPECT_EQ(controls(refused), (QStringList{QStringLiteral("cbTransferAgentContract:Флажок \"через"),
                                              QStringLiteral("cbSaveNrd:Флаг \"Хранить"),
                                              QStringLiteral("cbClosedEnvelope:Флаг \"Закрытый"),
                                              QStringLiteral("ed_deposit_c:Следует установить")}));
    // Taking the front and the back relies on the order just checked: the registrar's finding
    // comes first and the recipient's last.
    EXPECT_TRUE(TTranzitFilePageRules::TransferAgentFindings(refused).front().text.contains(facts.registrar));
    EXPECT_TRUE(TTranzitFilePageRules::TransferAgentFindings(refused).back().text.contains(facts.recipient));

    EXPECT_EQ(TTranzitFilePageRules::TransferAgentRegistrar(QStringLiteral("MR0000000001"), true, facts.recipient),
              QStringLiteral("MR0000000001"));
    // With the flag false the first argument is passed over and the recipient stands in as the
    // registrar.
    EXPECT_EQ(TTranzitFilePageRules::TransferAgentRegistrar(QStringLiteral("MC0000900000"), false, facts.recipient),
              facts.recipient);
    const auto issuer = TTranzitFilePageRules::IssuerRefused(QStringLiteral("ПАО Один, АО Два"), facts.registrar);
    EXPECT_EQ(issuer.control, QStringLiteral("frmFiles"));
    EXPECT_EQ(issuer.text, QStringLiteral("Эмитент ПАО Один, АО Два не входит в список допустимых для Регистратора "
                                          "MR0000000007 при ЭДО через КВБ как трансфер-агента."));
}

TEST(TranzitFilePageRules, TheFileTableTheOpenDialogAndTheRecipientsFollowTheDocument)
{
    // The file table closes only while an editable, file-less document's register page has rows.
    EXPECT_FALSE(TTranzitFilePageRules::FileTableEnabled(true, true, true, true));
    // This line and the next three each turn one argument of the closed case to false, showing
    // that all four conditions are needed together.
    EXPECT_TRUE(TTranzitFilePageRules::FileTableEnabled(true, true, true, false));
    EXPECT_TRUE(TTranzitFilePageRules::FileTableEnabled(true, false, true, true));
    EXPECT_TRUE(TTranzitFilePageRules::FileTableEnabled(false, true, true, true));
    EXPECT_TRUE(TTranzitFilePageRules::FileTableEnabled(true, true, false, true));
    EXPECT_TRUE(TTranzitFilePageRules::NeedsAFile(tdtRegister, true, false));
    EXPECT_FALSE(TTranzitFilePageRules::NeedsAFile(tdtRegister, true, true));
    // Same flags as the register that needs a file, so the variant alone makes the difference.
    EXPECT_FALSE(TTranzitFilePageRules::NeedsAFile(tdtFATCA, true, false));

    // The dialog starts on the stored filter; a voting document and a lost index on the first.
    EXPECT_EQ(TTranzitFilePageRules::AddFilterIndex(3, false), 3);
    EXPECT_EQ(TTranzitFilePageRules::AddFilterIndex(3, true), 1);
    EXPECT_EQ(TTranzitFilePageRules::AddFilterIndex(0, false), 1);
    // Filter indexes count from 1. Six is still accepted and seven falls back to the first, so a
    // filter added to the dialog would move this limit.
    EXPECT_EQ(TTranzitFilePageRules::AddFilterIndex(6, false), 6);
    EXPECT_EQ(TTranzitFilePageRules::AddFilterIndex(7, false), 1);

    const QString depositors = TTranzitFilePageRules::RecipientLookupSql(tdtTranzit, QStringLiteral("4"), false, false);
    EXPECT_EQ(depositors, QStringLiteral("select * from q_deponents"));
    for (const char* category : {"POG", "RDC"})
        EXPECT_TRUE(TTranzitFilePageRules::RecipientLookupSql(tdtTranzit, QLatin1String(category), false, false)
                        .startsWith(QStringLiteral("select person_code, short_name, version, mfun_version from q_registrators")));
    const QString voting = TTranzitFilePageRules::RecipientLookupSql(tdtSTND, QStringLiteral("K"), true, false);
    EXPECT_TRUE(voting.contains(QStringLiteral("q_registrators")));
    // Depository units carry codes that begin with KVB, and the voting lookup leaves them out.
    EXPECT_TRUE(voting.contains(QStringLiteral("not like 'KVB%'")));
    // The last flag brings back the depositors' query for the same variant and category that gave
    // registrators above.
    EXPECT_EQ(TTranzitFilePageRules::RecipientLookupSql(tdtSTND, QStringLiteral("K"), false, true), depositors);
}

} // namespace
