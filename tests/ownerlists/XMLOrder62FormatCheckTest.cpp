// The field rules of a corporate action's owner-list format: the kinds of
// person, the rules read once per advice, the fields the format leaves
// unused, the checks handed to the shareholder's frames and the owner-list
// wording of the check messages.
#include "OwnerListModelSupport.h"

#include "core/Exceptions.h"
#include "core/data/KVBClientDataSet.h"
#include "core/log/ZeltLogFile.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckItem.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/FrameBaseTypeF.h"
#include "ownerlists/formatcheck/FormatDisabledFields.h"
#include "ownerlists/formatcheck/ShareholderErrorMessages.h"
#include "ownerlists/formatcheck/XMLOrder62FormatCheck.h"
#include "ownerlists/model/DisabledFields.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// One row of the kind table: the entity code, the tax status code and the kind expected from the
// pair.
struct TKindCase
{
    const char* entity;
    const char* tax;
    TPersonType kind;
};

TEST(Order62FormatCodes, TheKindOfAPersonAndTheCheckOfAFormatCode)
{
    // Only tax code 2 makes a non-resident. An empty code or an unlisted one such as 3 counts as
    // resident, while an entity other than LEGL or INDV gives the unknown kind whatever the tax
    // code is.
    const TKindCase kinds[] = {
        {"LEGL", "1", TPersonType::ptJuryRes},  {"INDV", "1", TPersonType::ptPersRes},
        {"LEGL", "2", TPersonType::ptJuryNRes}, {"INDV", "2", TPersonType::ptPersNRes},
        {"INDV", "", TPersonType::ptPersRes},   {"LEGL", "3", TPersonType::ptJuryRes},
        {"", "1", TPersonType::ptUnknown},      {"FOO", "2", TPersonType::ptUnknown},
    };
    for (const TKindCase& c : kinds)
        EXPECT_EQ(TXMLOrder62FormatCheck::GetPersonType(QLatin1String(c.entity), QLatin1String(c.tax)), c.kind)
            << c.entity << "/" << c.tax;

    const std::pair<const char*, TCustomCheckType> codes[] = {
        {"M", ctRequired}, {"B", ctRequiredInBlock}, {"D", ctDesired}, {"O", ctEnabled}, {"N", ctDisabled},
    };
    for (const auto& [code, check] : codes) {
        // Starts as the opposite of the expected answer, so the test fails if the call does not
        // write the flag. The loop over unknown codes does the same with true.
        bool known = false;
        EXPECT_EQ(FormatCodeCheckType(QLatin1String(code), &known), check) << code;
        EXPECT_TRUE(known) << code;
    }
    // The match is exact: a lower-case m and the two-letter MN are as unknown as X or an empty
    // code, and all fall back to ctEnabled.
    for (const char* unknown : {"X", "", "MN", "m"}) {
        bool known = true;
        EXPECT_EQ(FormatCodeCheckType(QLatin1String(unknown), &known), ctEnabled) << unknown;
        EXPECT_FALSE(known) << unknown;
    }
}

// A frame with one bound edit per field named.
class TRuleFrame : public TFrameBaseTypeF
{
public:
    explicit TRuleFrame(const QStringList& fields)
    {
        // The edits get a field name but no data source, which is enough for a frame to be matched
        // with rules by field.
        for (const QString& field : fields)
            (new TkvbDBEdit(this))->SetDataSource(nullptr, field);
    }
    void FixChanges() override {}
};

// Database fixture for the format rules. A test first adds an advice, then its rules, and only
// then lets a format check read them; rules are rows of ol_advice_fields tied to the advice by
// doc_id.
class XMLOrder62FormatCheck : public OwnerListModelTest
{
protected:
    void SetUp() override
    {
        OwnerListModelTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the database is queried.
        if (IsSkipped() || HasFatalFailure())
            return;
        // An order descriptor already in the database is borrowed, as the format paths added by
        // AddRule need one to refer to.
        descriptor = Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors")).toInt();
    }

    // An advice of the corporate action (the later the report, the newer); its document.
    int AddAdvice(int corpActionId, int reportId)
    {
        // The document comes first because its id becomes the doc_id of the advice row.
        const int advice = AddDocument(QStringLiteral("OLADVICE"));
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, %3)")
                 .arg(advice)
                 .arg(corpActionId)
                 .arg(reportId));
        return advice;
    }

    // A rule of the advice for the column behind a format path: the codes of
    // legal resident, individual resident, legal and individual non-resident.
    void AddRule(int advice, const QString& field, const QString& caption, const char* codes)
    {
        // The path links the two tables: xmlpath_rel_field maps it to a column of ol_shareholders,
        // and the rule names it in block_name. For inn it is REGISTER_OF_SHAREHOLDERS/TEST/inn.
        const QString path = QStringLiteral("REGISTER_OF_SHAREHOLDERS/TEST/") + field;
        // The mapping belongs to the path and not to the advice, so it is added once. When a
        // second advice rules the same column, as inn in the test of the latest advice, only the
        // rule row is new.
        if (Count(QStringLiteral("xmlpath_rel_field where xml_path = %1").arg(Quoted(path))) == 0)
            Exec(QStringLiteral("insert into xmlpath_rel_field (order_desc_id, xml_path, field_name, table_name) "
                                "values (%1, %2, %3, 'ol_shareholders')")
                     .arg(descriptor)
                     .arg(Quoted(path), Quoted(field)));
        // One letter per kind, in the order of the columns jury_res, pers_res, jury_nres,
        // pers_nres. "MMDD" is thus M for both residents and D for both non-residents. Give
        // exactly four letters: a shorter string would store empty codes for the last kinds.
        const QString code = QString::fromLatin1(codes);
        Exec(QStringLiteral("insert into ol_advice_fields (doc_id, ol_field_id, block_name, reg_field_, jury_res, "
                            "pers_res, jury_nres, pers_nres) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                 .arg(advice)
                 .arg(NextId(QStringLiteral("ol_advice_fields"), QStringLiteral("ol_field_id")))
                 .arg(Quoted(path), Quoted(caption))
                 .arg(Quoted(code.mid(0, 1)), Quoted(code.mid(1, 1)), Quoted(code.mid(2, 1)), Quoted(code.mid(3, 1))));
    }

    // The usual rules: INN required of residents and desired of others,
    // add_info not used by legal residents, the OGRN of an unknown code for
    // legal residents.
    void AddUsualRules(int advice)
    {
        // Read down the columns to get a kind's rules: a legal resident has M, N and Z, an
        // individual resident M, O and O, a legal non-resident D, O and N, an individual
        // non-resident D, O and N.
        AddRule(advice, QStringLiteral("inn"), QStringLiteral("ИНН"), "MMDD");
        AddRule(advice, QStringLiteral("add_info"), QStringLiteral("Доп. информация"), "NOOO");
        AddRule(advice, QStringLiteral("ogrn"), QStringLiteral("ОГРН"), "ZONN");
    }

    // The fields of the kind's checks as "field:type".
    static QString Rules(TXMLOrder62FormatCheck& check, TPersonType kind)
    {
        QStringList rules;
        TCheckCollection& checks = check.Checks(kind);
        for (int i = 0; i < checks.Count(); ++i) {
            const auto* item = dynamic_cast<const TCustomCheckItem*>(checks.GetCheck(i));
            rules << item->FieldName() + QLatin1Char(':') + QString::number(item->CheckType);
        }
        // Sorted so that the expected strings do not depend on the order in which the rules were
        // read.
        rules.sort();
        return rules.join(QLatin1Char(' '));
    }

    // A row of the two codes and add_info.
    static std::unique_ptr<TKVBClientDataSet> Row(const char* entityField, const char* taxField, const QString& entity,
                                                  const QString& tax)
    {
        // The row lives in a data set built in memory, so its field definitions must all be in
        // place before CreateDataSet.
        auto row = std::make_unique<TKVBClientDataSet>();
        // The names of the two code columns are parameters because shareholder rows and owner-list
        // rows name them differently. The add_info column is created but given no value.
        for (const char* name : {entityField, taxField, "add_info"}) {
            TFieldDef field;
            field.name = QLatin1String(name);
            field.type = ftString;
            field.size = 20;
            row->FieldDefs().push_back(field);
        }
        row->CreateDataSet();
        row->Append();
        row->FieldByName(QLatin1String(entityField)).SetValue(entity);
        row->FieldByName(QLatin1String(taxField)).SetValue(tax);
        row->Post();
        return row;
    }

    // Set once per test by SetUp and used by AddRule for new path mappings.
    int descriptor = 0;
};

TEST_F(XMLOrder62FormatCheck, TheRulesOfAnAdviceByKindAndTheFieldsNotUsed)
{
    // The log goes to a fresh directory, so the message searched for below can only come from this
    // test. It must be set before the rules are read, since that is when the unknown code is
    // logged.
    QTemporaryDir logDir;
    GetLogFile()->SetFileName(logDir.filePath(QStringLiteral("zelt.log")));
    const int advice = AddAdvice(AddCorpAction(QStringLiteral("FC-1")), 1);
    AddUsualRules(advice);

    TXMLOrder62FormatCheck check;
    // Until the first initialization the advice id is -1.
    EXPECT_EQ(check.AdviceDocId(), -1);
    check.InitializeOrder62Format(advice);
    EXPECT_EQ(check.AdviceDocId(), advice);
    // An unknown code is optional, and logged with the code.
    EXPECT_EQ(Rules(check, TPersonType::ptJuryRes),
              QStringLiteral("add_info:%1 inn:%2 ogrn:%3").arg(ctDisabled).arg(ctRequired).arg(ctEnabled));
    // The fourth letters apply here: D of "MMDD", O of "NOOO" and N of "ZONN".
    EXPECT_EQ(Rules(check, TPersonType::ptPersNRes),
              QStringLiteral("add_info:%1 inn:%2 ogrn:%3").arg(ctEnabled).arg(ctDesired).arg(ctDisabled));
    QFile log(GetLogFile()->FileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The Z is the first letter of the ogrn rule "ZONN".
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Неизвестный тип формата поля [Z]")));
    // Asking for the checks of the unknown kind is an error and not an empty collection, so
    // callers have to sort that kind out beforehand.
    try {
        check.Checks(TPersonType::ptUnknown);
        ADD_FAILURE() << "no error for an unknown kind";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Формат неопределенного типа лица неопределен."));
    }

    // The fields not used, by the row's kind; the list is emptied first.
    struct TDisabledCase
    {
        const char* entity;
        const char* tax;
        const char* shareholder;
        // True just for the legal resident, the one kind whose letter in "NOOO" is N.
        bool addInfo;
    } cases[] = {
        {"LEGL", "1", "add_info", true},
        {"INDV", "1", "", false},
        {"LEGL", "2", "ogrn", false},
        {"", "1", "", false},
    };
    for (const TDisabledCase& c : cases) {
        SCOPED_TRACE(std::string(c.entity) + "/" + c.tax);
        // The old entry must vanish even when nothing replaces it, as for INDV/1, whose letters M,
        // O and O disable no field.
        QStringList disabled = {QStringLiteral("left over")};
        const auto holder = Row("individual_or_entity", "tax_status_code", QLatin1String(c.entity), QLatin1String(c.tax));
        check.GetDisabledFieldListShareholder(*holder, disabled);
        EXPECT_EQ(disabled.join(QLatin1Char(',')), QLatin1String(c.shareholder));
        EXPECT_EQ(check.GetDisabledAddInfo(*holder), c.addInfo);
        // The same codes under the owner-list column names must give the same fields as the
        // shareholder row did.
        const auto owner = Row("person_type", "tax_category", QLatin1String(c.entity), QLatin1String(c.tax));
        disabled = QStringList{QStringLiteral("left over")};
        check.GetDisabledFieldListOwnerList(*owner, disabled);
        EXPECT_EQ(disabled.join(QLatin1Char(',')), QLatin1String(c.shareholder));
    }

    // An advice without rules leaves every kind without checks.
    check.InitializeOrder62Format(AddAdvice(AddCorpAction(QStringLiteral("FC-2")), 1));
    // Checks has to return an empty collection for each ruled kind, which also shows that the
    // rules of the previous advice were dropped.
    for (const TPersonType kind : kRuledPersonTypes)
        EXPECT_EQ(check.Checks(kind).Count(), 0);
}

TEST_F(XMLOrder62FormatCheck, TheOwnerListReadsTheRulesOfItsLatestAdviceOnce)
{
    const int action = AddCorpAction(QStringLiteral("FC-3"));
    const int advice = AddAdvice(action, 1);
    AddUsualRules(advice);
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const THolderTree tree = AddHolderTree(docId);
    // LEGL and 1 make the holder a legal resident, for whom add_info is N and inn is M. Both
    // columns are filled so that the clearing can be seen to tell them apart.
    Exec(QStringLiteral("update ol_shareholders set individual_or_entity = 'LEGL', tax_status_code = '1', "
                        "add_info = 'для эмитента', inn = '7701000001' where ol_shareholder_id = %1")
             .arg(tree.holder));
    TDBOrder62 order(docId);
    order.SetCorpActionId(action);

    // Nobody initializes the check here: the order finds the advice through its corporate action
    // and loads the rules on access.
    EXPECT_EQ(order.FormatCheck().AdviceDocId(), advice);
    EXPECT_EQ(order.FormatCheck().Checks(TPersonType::ptJuryRes).Count(), 3);
    // The rules are not read again for the same advice...
    Exec(QStringLiteral("delete from ol_advice_fields where doc_id = %1").arg(advice));
    // The rows are already deleted, so the three checks can only come from what was loaded before.
    // Rules edited under an unchanged advice id are therefore not noticed by this order.
    EXPECT_EQ(order.FormatCheck().Checks(TPersonType::ptJuryRes).Count(), 3);

    // ... and the unused fields of the shareholder are emptied once.
    EXPECT_TRUE(order.ClearDisabledFieldListShareholder());
    TKVBADOClientDataSet& holders = order.tblShareholders();
    EXPECT_TRUE(holders.FieldByName(QStringLiteral("add_info")).IsNull());
    // Clearing touches only disabled fields; inn is a required one and keeps its value.
    EXPECT_EQ(holders.FieldByName(QStringLiteral("inn")).AsString(), QStringLiteral("7701000001"));
    // The change has been posted, so the caller does not find the data set left in edit mode.
    EXPECT_EQ(holders.State(), dsBrowse);
    // The result tells whether anything was emptied; the second run finds nothing to do.
    EXPECT_FALSE(order.ClearDisabledFieldListShareholder());

    // A newer advice brings its own rules.
    const int newer = AddAdvice(action, 2);
    // A single rule that disables inn for all four kinds, so the outcome cannot be mistaken for
    // the three usual rules.
    AddRule(newer, QStringLiteral("inn"), QStringLiteral("ИНН"), "NNNN");
    // Report 2 outranks report 1 of the same action. The check is asked for again through the
    // order, and the changed advice id makes it load anew.
    EXPECT_EQ(order.FormatCheck().AdviceDocId(), newer);
    EXPECT_EQ(Rules(order.FormatCheck(), TPersonType::ptPersRes), QStringLiteral("inn:%1").arg(ctDisabled));

    // Without a corporate action there are no rules.
    order.SetCorpActionId(-1);
    // Dropping the corporate action also drops the rules already loaded, so nothing is disabled
    // any more.
    EXPECT_EQ(order.FormatCheck().Checks(TPersonType::ptJuryRes).Count(), 0);
    EXPECT_FALSE(order.ClearDisabledFieldListShareholder());
}

// The copies with the directory of owners ask the installed rule which
// fields to leave out: once installed, it is the corporate action's format.
TEST_F(XMLOrder62FormatCheck, TheCopiesWithTheDirectoryLeaveOutWhatTheFormatDoesNotUse)
{
    const int action = AddCorpAction(QStringLiteral("FC-4"));
    AddUsualRules(AddAdvice(action, 1));
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const THolderTree tree = AddHolderTree(docId);
    Exec(QStringLiteral("update ol_shareholders set individual_or_entity = 'LEGL', tax_status_code = '1' "
                        "where ol_shareholder_id = %1")
             .arg(tree.holder));
    TDBOrder62 order(docId);
    order.SetCorpActionId(action);

    // The installed rule is shared by the whole process. The previous one is kept here and put
    // back at the end, or later tests would run with this one. With no rule installed, no field is
    // left out.
    IOrder62DisabledFields* const before = SetOrder62DisabledFields(nullptr);
    EXPECT_TRUE(DisabledFieldsOfShareholder(order, order.tblShareholders()).isEmpty());
    InstallOrder62FormatDisabledFields();
    // The holder is a legal resident, so of the usual rules only add_info has the letter N.
    EXPECT_EQ(DisabledFieldsOfShareholder(order, order.tblShareholders()), QStringList{QStringLiteral("add_info")});
    // The installed rule asks the order afresh on each call: once the action is gone, the same row
    // has no disabled fields.
    order.SetCorpActionId(-1);
    EXPECT_TRUE(DisabledFieldsOfShareholder(order, order.tblShareholders()).isEmpty());
    SetOrder62DisabledFields(before);
}

TEST_F(XMLOrder62FormatCheck, TheFramesOfAShareholderTakeTheChecksOfHisKind)
{
    const int advice = AddAdvice(AddCorpAction(QStringLiteral("FC-4")), 1);
    AddUsualRules(advice);
    // These two rules hold for each kind, so a frame bound to name or pay_name gets a check
    // whenever its frame takes part.
    AddRule(advice, QStringLiteral("name"), QStringLiteral("Наименование"), "MMMM");
    AddRule(advice, QStringLiteral("pay_name"), QStringLiteral("Получатель"), "DDDD");
    TXMLOrder62FormatCheck check;
    check.InitializeOrder62Format(advice);

    // Becomes the parent of the frames in the loop below and deletes them when it goes out of
    // scope; it is never shown.
    QWidget window;
    TRuleFrame* fiz = new TRuleFrame({QStringLiteral("name")});
    TRuleFrame* ur = new TRuleFrame({QStringLiteral("name"), QStringLiteral("ogrn")});
    TRuleFrame* anketa = new TRuleFrame({QStringLiteral("inn")});
    TRuleFrame* bankRR = new TRuleFrame({QStringLiteral("pay_name")});
    TRuleFrame* bank = new TRuleFrame({QStringLiteral("pay_name")});
    TRuleFrame* account = new TRuleFrame({QStringLiteral("add_info")});
    // Bound to a field that no rule mentions, so its count must be 0 in each of the three runs.
    TRuleFrame* dornel = new TRuleFrame({QStringLiteral("zq_tax_type")});
    const QList<TRuleFrame*> frames = {fiz, ur, anketa, bankRR, bank, account, dornel};
    for (TRuleFrame* frame : frames) {
        frame->setParent(&window);
        // An old check for a field outside the rules. If applying the format only added to a
        // frame, the counts below would be one too high.
        frame->AddCheck(QStringLiteral("stale"), QStringLiteral("Старая"), ctRequired);
    }
    // Gives the number of checks per frame in the order of the list: fiz, ur, anketa, bankRR,
    // bank, account, dornel.
    const auto counts = [&frames] {
        QStringList text;
        for (TRuleFrame* frame : frames)
            text << QString::number(frame->Checks().Count());
        return text.join(QLatin1Char(','));
    };

    // A legal non-resident: ur is used and fiz is hidden. The letters are the third ones, so inn
    // is D and ogrn is N.
    check.ApplyChecksToFrames(QStringLiteral("LEGL"), QStringLiteral("2"), QString(), false, fiz, ur, anketa, bankRR,
                              bank, account, dornel, true);
    EXPECT_TRUE(fiz->isHidden());
    EXPECT_FALSE(ur->isHidden());
    // The frame ur binds name and ogrn and gets 2. The hidden fiz gets 0 although name has a rule,
    // and has lost its old check as well.
    EXPECT_EQ(counts(), QStringLiteral("0,2,1,1,1,1,0"));
    EXPECT_TRUE(ur->Checks().CheckIsDefine(QStringLiteral("ogrn"), ctDisabled));
    EXPECT_TRUE(anketa->Checks().CheckIsDefine(QStringLiteral("inn"), ctDesired));
    EXPECT_FALSE(anketa->Checks().MarkInnerFrames);

    // The second run works on frames still holding the checks of the first. An empty tax code
    // counts as resident, so inn turns from desired to required, and fiz and ur swap places.
    check.ApplyChecksToFrames(QStringLiteral("INDV"), QString(), QString(), false, fiz, ur, anketa, bankRR, bank,
                              account, dornel, false);
    EXPECT_FALSE(fiz->isHidden());
    EXPECT_TRUE(ur->isHidden());
    EXPECT_EQ(counts(), QStringLiteral("1,0,1,1,1,1,0"));
    EXPECT_TRUE(anketa->Checks().CheckIsDefine(QStringLiteral("inn"), ctRequired));

    // A person of no known kind has no format checks at all.
    check.ApplyChecksToFrames(QString(), QStringLiteral("1"), QString(), false, fiz, ur, anketa, bankRR, bank, account,
                              dornel, true);
    // The entity code is empty, so the kind is unknown. The frames are emptied instead of keeping
    // the checks of the individual from the run before, and no exception comes out.
    EXPECT_EQ(counts(), QStringLiteral("0,0,0,0,0,0,0"));
}

// The owner-list wording stands while the shareholder's check runs and the
// default one is back after it, also when the run fails.
TEST(ShareholderErrorMessages, TheOwnerListTextsLastAsLongAsTheRun)
{
    // The texts are taken as they stand before the run, so the test compares with the real
    // defaults without repeating their wording.
    const QString required = ErrorMessage().GetMessage(ctRequired);
    const QString desired = ErrorMessage().GetMessage(ctDesired);
    const QString disabled = ErrorMessage().GetMessage(ctDisabled);
    const QString length = ErrorMessage().GetMessage(ctLength);
    try {
        // A scoped object: its constructor switches the shared messages and its destructor
        // switches them back. It must be a named variable, since a temporary would end before the
        // first expectation.
        const TShareholderErrorMessages texts;
        EXPECT_EQ(ErrorMessage().GetMessage(ctRequired),
                  QStringLiteral("Поле \"%s\" обязательно к заполнению. Информация о владельце ценных бумаг не будет "
                                 "передана реестродержателю /эмитенту / платежному агенту"));
        EXPECT_EQ(ErrorMessage().GetMessage(ctDesired),
                  QStringLiteral("Поле \"%s\" желательно к заполнению. Права владельца ценных бумаг могут быть нарушены"));
        EXPECT_EQ(ErrorMessage().GetMessage(ctDisabled),
                  QStringLiteral("Заполнено не используемое КВБ поле \"%s\", указанная Вами в данном поле информация не "
                                 "будет передана реестродержателю /эмитенту / платежному агенту"));
        // Only the required, desired and disabled texts are replaced; the length message keeps its
        // default wording.
        EXPECT_EQ(ErrorMessage().GetMessage(ctLength), length);
        // Leaves the block by an exception, so the expectations after the catch show that
        // unwinding restores the texts.
        throw Exception(QStringLiteral("run failed"));
    } catch (const Exception&) {
    }
    EXPECT_EQ(ErrorMessage().GetMessage(ctRequired), required);
    EXPECT_EQ(ErrorMessage().GetMessage(ctDesired), desired);
    EXPECT_EQ(ErrorMessage().GetMessage(ctDisabled), disabled);

    // The same switch as a pair of calls. Nothing restores the texts by itself here, so the second
    // call has to follow, or the owner-list wording would stay for whatever runs next.
    TDBOrder62::PrepareShareholderErorrMessages();
    EXPECT_NE(ErrorMessage().GetMessage(ctRequired), required);
    TDBOrder62::SetDefaultErrorMessage();
    EXPECT_EQ(ErrorMessage().GetMessage(ctRequired), required);
}

} // namespace
