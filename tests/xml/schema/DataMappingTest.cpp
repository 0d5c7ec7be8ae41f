/*
 * Checks the mapping of a schema to in-memory datasets: which mappings, fields and nested datasets
 * arise, and how values, IDs and references behave when records change. A test registers its
 * details on the tree where it needs them, calls load with the inner XML, and then finds mappings
 * by paths with a bar between the steps. A mapping reads and writes the current record of its
 * dataset, so tests move that dataset before they use the mapping. The IDs of a document also lie
 * in a dataset of their own, IDDS, which has to stay in step with the records, through Cancel and
 * Delete as well.
 */
#include "MappingTestSupport.h"

#include "QStringPrinter.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

using DataMappingTest = MappingTest;

TEST_F(DataMappingTest, OnlyAnAttributeNamedExactlyIdIsAnID)
{
    load("");
    TDataMapping* party = find("party");
    ASSERT_NE(party->ID(), nullptr);
    EXPECT_EQ(party->ID()->XsdItem()->NodeName, QStringLiteral("id"));
    // The name differs in case alone, yet this one is an ordinary field and no ID mapping.
    TDataMapping* upper = find("party|ID");
    EXPECT_EQ(dynamic_cast<TIDMapping*>(upper), nullptr);
    EXPECT_NE(upper->Field(), nullptr);
}

TEST_F(DataMappingTest, RepeatsGiveNestedDatasetsAndMaxOccursZeroIsNotMapped)
{
    load("");
    for (const char* repeated : {"party", "pair"}) {
        TDataMapping* record = find(repeated);
        ASSERT_NE(record, nullptr);
        // A repeated element has two mappings: the record and, as its parent and owner, a list
        // that holds the nested dataset with its record number field RID.
        TDataMapping* list = record->Parent();
        EXPECT_TRUE(list->IsList()) << repeated;
        EXPECT_EQ(record->Owner(), list) << repeated;
        EXPECT_NE(list->DataSet(), nullptr) << repeated;
        EXPECT_NE(list->DataSet()->FindField(QStringLiteral("RID")), nullptr) << repeated;
        // List and record share one schema node, so the node alone does not tell which of the two
        // a mapping is.
        EXPECT_EQ(list->XsdNode(), record->XsdItem()) << repeated;
    }
    EXPECT_EQ(doc->Find(QStringLiteral("never")), nullptr);
    // A plain element lies in the document's own dataset.
    EXPECT_EQ(find("a")->Field()->DataSet(), doc->DataSet());
}

TEST_F(DataMappingTest, ARecursiveTypeIsExpandedOnce)
{
    load("");
    // The type appears once more inside itself, with its label, and stops there; without such an
    // end the expansion would never finish.
    EXPECT_NE(doc->Find(QStringLiteral("tree|child|label")), nullptr);
    EXPECT_EQ(doc->Find(QStringLiteral("tree|child|child")), nullptr);
}

TEST_F(DataMappingTest, FieldNamesAreShortNamesWithAnIdentityUniqueInTheDocument)
{
    load("");
    // Up to 15 characters of the element name and 8 hexadecimal digits make at most 23. A nested
    // field gives up one character of the name for its closing M and so keeps the same limit: 14 +
    // 8 + 1 = 23.
    const QRegularExpression form(QStringLiteral("^(.{0,15})([0-9A-F]{8})$"));
    const QRegularExpression listForm(QStringLiteral("^(.{0,14})([0-9A-F]{8})M$"));
    QSet<QString> names;
    int checked = 0;
    // Goes through the whole tree. A mapping without a field is not checked itself, but its
    // children still are.
    std::function<void(const TDataMapping*)> walk = [&](const TDataMapping* m) {
        if (m->Field()) {
            const QString name = m->Field()->Name;
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
            const bool nested = m->Field()->Kind == TMemFieldKind::Nested;
            const auto match = (nested ? listForm : form).match(name);
            EXPECT_TRUE(match.hasMatch()) << name.toStdString();
            EXPECT_EQ(match.captured(1), m->XsdNode()->NodeName.left(nested ? 14 : 15));
            EXPECT_EQ(m->Field()->DisplayLabel, m->XsdNode()->Caption());
            ++checked;
        }
        for (int i = 0; i < m->Count(); ++i)
            walk(m->ItemAt(i));
    };
    walk(doc.get());
    // Makes sure that the walk met a fair number of fields, since with none the checks inside it
    // would prove nothing.
    EXPECT_GT(checked, 10);
    EXPECT_TRUE(names.contains(find("averyveryverylongelementname")->Field()->Name));
    // The name is cut after 15 characters, so long names with the same beginning are told apart by
    // the digits alone.
    EXPECT_TRUE(find("averyveryverylongelementname")->Field()->Name.startsWith(QStringLiteral("averyveryverylo")));
}

TEST_F(DataMappingTest, ZeroTimeAndZeroDateReadAsEmptyText)
{
    load("<when>2026-03-01</when><at>10:20:30</at>");
    TDataMapping* when = find("when");
    TDataMapping* at = find("at");
    EXPECT_EQ(when->AsString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(at->AsString(), QStringLiteral("10:20:30"));
    // Midnight is the zero of a time field and cannot be told from no time, so it reads as empty.
    at->SetAsString(QStringLiteral("00:00:00"));
    EXPECT_EQ(at->AsString(), QString());
    // 30 December 1899 is day 0 of the OLE date count. It is put into the field directly, past the
    // text conversion of SetAsString.
    when->Field()->SetValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(when->AsString(), QString());
    // A malformed date is refused and the value stays.
    when->SetAsString(QStringLiteral("2026-04-02"));
    EXPECT_THROW(when->SetAsString(QStringLiteral("02.04.2026")), EConvertError);
    EXPECT_EQ(when->AsString(), QStringLiteral("2026-04-02"));
}

TEST_F(DataMappingTest, FixedValuesAreReadOnlyAndFilled)
{
    load("");
    TDataMapping* kind = find("kind");
    EXPECT_TRUE(kind->ReadOnly());
    // Nothing was loaded for kind, yet it already holds the fixed value from the schema.
    EXPECT_EQ(kind->AsString(), QStringLiteral("K"));
}

TEST_F(DataMappingTest, RequirednessFollowsTheEnclosingValues)
{
    load("");
    TDataMapping* req = find("opt|req");
    EXPECT_TRUE(req->Required());
    EXPECT_FALSE(find("opt|more")->Required());
    // req is required in itself, but while opt is empty nothing forces it. Once its sibling more
    // has a value, opt has to be written and req becomes due.
    EXPECT_FALSE(req->IsForcedByParent());
    find("opt|more")->SetAsString(QStringLiteral("m"));
    EXPECT_TRUE(req->IsForcedByParent());
    EXPECT_TRUE(find("opt")->HasValues());
    // A mapping without values in it reports none, though its children exist as mappings.
    EXPECT_FALSE(find("tree")->HasValues());
}

// --- IDs ---

TEST_F(DataMappingTest, ADuplicateIDIsRefusedWithTheOldValueKept)
{
    load("<party id=\"p1\"><name>First</name></party><party id=\"p2\"/>");
    EXPECT_EQ(registry(), (QStringList{"p1", "p2"}));
    TDataMapping* party = find("party");
    TMemDataSet* parties = party->Parent()->DataSet();
    // Moves to the record with p2; the ID mapping then works on that record.
    parties->Last();
    try {
        party->ID()->SetAsString(QStringLiteral("p1"));
        FAIL() << "no EIDExists";
    } catch (const EIDExists& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Атрибут ID со значением \"p1\" уже существует у тега \"m:party\" (Party)"));
        EXPECT_TRUE(IsExpectedException(e));
    }
    // The refusal comes before the field is changed, so the record still has its old ID.
    EXPECT_EQ(party->ID()->AsString(), QStringLiteral("p2"));
}

TEST_F(DataMappingTest, RenameThenCancelRestoresTheRegistryAndEveryReference)
{
    load("<party id=\"a\"/><ref href=\"a\"/><ref href=\"a\"/>");
    TDataMapping* party = find("party");
    TDataMapping* href = find("ref|href");
    TMemDataSet* refs = href->Field()->DataSet();
    // Renaming the ID carries over to both references, though they lie in another dataset; the
    // loops go through that dataset because href shows one record at a time.
    party->ID()->SetAsString(QStringLiteral("b"));
    EXPECT_EQ(registry(), QStringList{"b"});
    for (refs->First(); !refs->Eof(); refs->Next())
        EXPECT_EQ(href->AsString(), QStringLiteral("b"));
    // Cancelling the party's record must undo more than that record: the registry and the
    // references changed along with it.
    party->Parent()->DataSet()->Cancel();
    EXPECT_EQ(registry(), QStringList{"a"});
    EXPECT_EQ(party->ID()->AsString(), QStringLiteral("a"));
    for (refs->First(); !refs->Eof(); refs->Next())
        EXPECT_EQ(href->AsString(), QStringLiteral("a"));
    doc->IDDS()->First();
    // The registry row also holds the ID as the last part of this field, so the field has to
    // return together with the ID.
    EXPECT_EQ(doc->TIDField->AsString(), QStringLiteral("m:Party#m:party#a"));
}

TEST_F(DataMappingTest, ClearingAnIDThenCancelRestoresItsRow)
{
    load("<party id=\"a\"><name>Alpha</name></party><ref href=\"a\"/>");
    TMemDataSet* ids = doc->IDDS();
    ids->First();
    // Keeps every field of the registry row as text, so that the restored row is compared whole
    // and not by its ID alone.
    QStringList before;
    for (int i = 0; i < ids->FieldCount(); ++i)
        before << ids->FieldAt(i)->AsString();
    TDataMapping* party = find("party");
    // An empty ID removes the registry row and empties the references to it.
    party->ID()->SetAsString(QString());
    EXPECT_TRUE(ids->IsEmpty());
    EXPECT_EQ(find("ref|href")->AsString(), QString());
    party->Parent()->DataSet()->Cancel();
    ASSERT_EQ(ids->RecordCount(), 1);
    ids->First();
    QStringList after;
    for (int i = 0; i < ids->FieldCount(); ++i)
        after << ids->FieldAt(i)->AsString();
    EXPECT_EQ(after, before);
    // The references the clearing took come back too.
    EXPECT_EQ(find("ref|href")->AsString(), QStringLiteral("a"));
}

TEST_F(DataMappingTest, UniqueIDCountsUpFromThePrefix)
{
    load("");
    struct Case
    {
        const char* prefix;
        bool allowPrefixOnly;
        QStringList expected;
    };
    // With the flag set, the bare prefix comes first and numbers follow an underscore; without it,
    // numbering starts at once and the number joins the prefix directly.
    const Case cases[] = {
        {"party", true, {"party", "party_1", "party_2"}},
        {"DATE", false, {"DATE1", "DATE2", "DATE3"}},
    };
    TDataMapping* party = find("party");
    TMemDataSet* parties = party->Parent()->DataSet();
    for (const Case& c : cases) {
        QStringList got;
        for (int i = 0; i < 3; ++i) {
            const QString id = doc->UniqueID(QString::fromUtf8(c.prefix), c.allowPrefixOnly);
            got << id;
            parties->Append();
            // UniqueID merely proposes an ID. It counts as taken once a record holds it, so each
            // one is stored before the next is asked for.
            party->ID()->SetAsString(id);
            parties->Post();
        }
        EXPECT_EQ(got, c.expected) << c.prefix;
    }
    // A filtered registry does not hide taken IDs.
    doc->IDDS()->SetFilter(QStringLiteral("ID = 'none'"));
    doc->IDDS()->SetFiltered(true);
    EXPECT_EQ(doc->UniqueID(QStringLiteral("party"), true), QStringLiteral("party_3"));
    EXPECT_TRUE(doc->IDDS()->Filtered());
}

TEST_F(DataMappingTest, AGeneratedIDAloneIsNoValueUnlessPersistent)
{
    // Added before the load, so that the loaded party, which has no id of its own, is given one
    // from its element name.
    tree.AddDetails(QStringLiteral("party"), new TAutoIDDetails());
    load("<party><name>n</name></party>");
    TDataMapping* party = find("party");
    EXPECT_EQ(party->ID()->AsString(), QStringLiteral("party"));
    // With the name emptied, the generated ID is all that is left, and it does not make the record
    // count as filled.
    find("party|name")->SetAsString(QString());
    EXPECT_FALSE(party->HasValues());

    // The answer changes without a new load: the details are consulted when HasValues is asked.
    tree.AddDetails(QStringLiteral("party"), new TPersistentIDDetails());
    EXPECT_TRUE(party->HasValues());
}

TEST_F(DataMappingTest, NewRecordsGetAutomaticIDsAndRecordNumbers)
{
    tree.AddDetails(QStringLiteral("party"), new TAutoIDDetails());
    load("<party id=\"party\"/>");
    TDataMapping* party = find("party");
    TMemDataSet* parties = party->Parent()->DataSet();
    parties->Append();
    // The loaded record already holds the bare name, so the new one gets the first number.
    EXPECT_EQ(party->ID()->AsString(), QStringLiteral("party_1"));
    EXPECT_EQ(party->Parent()->RecordIDField()->Value().toInt(), 2);
    parties->Cancel();
    EXPECT_EQ(registry(), QStringList{"party"});
    parties->Append();
    // The cancelled record gave its ID back but not its record number: 2 is skipped and the next
    // record gets 3.
    EXPECT_EQ(party->Parent()->RecordIDField()->Value().toInt(), 3);
}

TEST_F(DataMappingTest, SelectingAnAlternativeSwitchesItsIDs)
{
    // Both alternatives get automatic IDs, so switching can be followed in the registry from
    // either side.
    tree.AddDetails(QStringLiteral("x"), new TAutoIDDetails());
    tree.AddDetails(QStringLiteral("y"), new TAutoIDDetails());
    load("<ref href=\"x\"/><x><name>X</name></x>");
    EXPECT_EQ(registry(), QStringList{"x"});
    TDataMapping* choice = find("x")->Parent();
    TDataMapping* href = find("ref|href");
    EXPECT_EQ(href->AsString(), QStringLiteral("x"));

    // The alternative is chosen by its index from 0, so "1" selects y. The ID of x stays in the
    // registry with the ending :off, and the reference to it is emptied, as it would point to
    // something not selected.
    choice->SetAsString(QStringLiteral("1"));
    EXPECT_EQ(registry(), (QStringList{"x:off", "y"}));
    EXPECT_EQ(href->AsString(), QString());

    // Switching back gives x its old ID again and turns y's off in the same way.
    choice->SetAsString(QStringLiteral("0"));
    EXPECT_EQ(registry(), (QStringList{"x", "y:off"}));
    EXPECT_TRUE(find("x")->IsSelected(nullptr));
    EXPECT_FALSE(find("y")->IsSelected(nullptr));
}

TEST_F(DataMappingTest, AnIDCaptionFollowsItsCaptionMapping)
{
    // Names the child whose value serves as the caption of the party's ID.
    tree.AddDetails(QStringLiteral("party"), new TIDCaptionDetails(QStringLiteral("name")));
    load("<party id=\"p\"><name>Before</name></party>");
    doc->IDDS()->First();
    EXPECT_EQ(doc->CaptionField->AsString(), QStringLiteral("Before"));
    find("party|name")->SetAsString(QStringLiteral("After"));
    // CaptionField reads the current registry row, so the dataset is moved to its first row again
    // after the change.
    doc->IDDS()->First();
    EXPECT_EQ(doc->CaptionField->AsString(), QStringLiteral("After"));
}

TEST_F(DataMappingTest, DeletingARecordDropsItsIDsAndClearsReferences)
{
    load("<party id=\"a\"/><party id=\"b\"/><ref href=\"b\"/>");
    TMemDataSet* parties = find("party")->Parent()->DataSet();
    int deletedIndex = -1;
    find("party")->Parent()->OnDeleteRecord = [&](TDataMapping&, int index) { deletedIndex = index; };
    // The last record, b, becomes current and is the one deleted; the handler is then given its
    // index counted from 0, which is 1.
    parties->Last();
    parties->Delete();
    EXPECT_EQ(deletedIndex, 1);
    EXPECT_EQ(registry(), QStringList{"a"});
    // A reference to a deleted record is emptied, while the other party and its ID remain.
    EXPECT_EQ(find("ref|href")->AsString(), QString());
}

// A host's hooks: b is never written, a fills up b.
class TNeverSave : public TSaveDetails
{
public:
    // The answer goes back through doSave, which the caller hands in by reference.
    void SaveEvent(const TDataMapping&, bool& doSave) const override { doSave = false; }
};

class TCopyToB : public TFillUpDetails
{
public:
    void FillUp(TDataMapping& mapping) const override
    {
        // Writes to another mapping of the same document, found from the root. The added mark
        // shows that the value came through this hook.
        mapping.Root()->Find(QStringLiteral("b"))->SetAsString(mapping.AsString() + QLatin1Char('!'));
    }
};

TEST_F(DataMappingTest, HostHooksDecideWritingAndFillUp)
{
    tree.AddDetails(QStringLiteral("b"), new TNeverSave());
    tree.AddDetails(QStringLiteral("a"), new TCopyToB());
    load("<b>loaded</b>");
    // Loading runs no fill-up.
    EXPECT_EQ(find("b")->AsString(), QStringLiteral("loaded"));
    find("a")->SetAsString(QStringLiteral("A"));
    EXPECT_EQ(find("b")->AsString(), QStringLiteral("A!"));
    // The hook on b decides against writing although b has a value; a has no such hook and is
    // written.
    EXPECT_FALSE(find("b")->DoSaveFieldValue());
    EXPECT_TRUE(find("a")->DoSaveFieldValue());
}

TEST_F(DataMappingTest, ASchemeAttributeFollowsItsValue)
{
    load("");
    TDataMapping* code = find("code");
    TDataMapping* scheme = find("code|codeScheme");
    EXPECT_EQ(code->XScheme(), QStringLiteral("urn:codes"));
    // The scheme is filled in as soon as the code has a value and emptied along with it, so that
    // it does not stand alone.
    code->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(scheme->AsString(), QStringLiteral("urn:codes"));
    code->SetAsString(QString());
    EXPECT_EQ(scheme->AsString(), QString());
    // A scheme of the user's own stays.
    code->SetAsString(QStringLiteral("Y"));
    scheme->SetAsString(QStringLiteral("urn:own"));
    code->SetAsString(QString());
    EXPECT_EQ(scheme->AsString(), QStringLiteral("urn:own"));
}

TEST_F(DataMappingTest, MovingAnItemMovesItsXmlItemAlike)
{
    load("");
    TDataMapping* sequence = find("a")->Parent();
    TDataMapping* a = find("a");
    TDataMapping* b = find("b");
    // A mapping has one place among its parent's items and another among the XML items of its
    // element; the two are counted separately, so both are noted before the move.
    const int ai = a->ParentIndex();
    const int bi = b->ParentIndex();
    TDataMapping* element = a->XmlParent();
    // Collects the element's XML items into a list to look up the position of a, as the mapping
    // gives them by index.
    const int axml = int(QList<TDataMapping*>([&] {
                             QList<TDataMapping*> items;
                             for (int i = 0; i < element->XmlItemCount(); ++i)
                                 items << element->XmlItemAt(i);
                             return items;
                         }())
                             .indexOf(a));
    // Takes the item at the first index and puts it at the second. b directly follows a, so the
    // two change places: with a at 2 and b at 3, b ends at 2 and a at 3.
    sequence->MoveItem(bi, ai);
    EXPECT_EQ(b->ParentIndex(), ai);
    EXPECT_EQ(a->ParentIndex(), bi);
    EXPECT_EQ(element->XmlItemAt(axml), b);
    EXPECT_EQ(element->XmlItemAt(axml + 1), a);
    // Both get values so that both appear in the saved text, where the new order can then be seen.
    a->SetAsString(QStringLiteral("A"));
    b->SetAsString(QStringLiteral("B"));
    QString text;
    doc->SaveToXml(text);
    EXPECT_LT(text.indexOf(QStringLiteral("<b>")), text.indexOf(QStringLiteral("<a>")));
}

} // namespace
