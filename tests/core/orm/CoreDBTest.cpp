/*
 * Checks how classes described at run time are mapped to tables and columns, without a database.
 * The mapping starts from the mapped properties of a class, its own before the inherited ones;
 * attributes give the names, complex parts are replaced by their columns, and references and
 * collections are left out. Further tests read and write members through the property accessors,
 * create objects from their class description and search attribute lists. The last two cover the
 * object list and its enumerator.
 */
#include "core/orm/CoreDB.h"
#include "core/orm/CoreSerializationAttributes.h"
#include "core/orm/CoreSerializationCollections.h"

#include "ErrorOf.h"
#include "OrmTestClasses.h"

#include <gtest/gtest.h>

namespace {

// Finds a mapped property by its exact declared name and throws if there is none, so a wrong name
// in a test is reported by name and no null is dereferenced. The reference stays valid after the
// list is gone, because the list holds only pointers to the descriptions.
const TRttiProperty& PropertyOf(const TRttiClass& type, const QString& name)
{
    for (const TRttiProperty* p : GetMappedProperties(type))
        if (p->Name == name)
            return *p;
    throw Exception(QStringLiteral("no mapped property ") + name);
}

// Keeps the order of the mapping, which some of the tests compare.
QStringList MappedNames(const TRttiClass& type)
{
    QStringList names;
    for (const TRttiProperty* p : GetMappedProperties(type))
        names << p->Name;
    return names;
}

TEST(CoreDBMapping, TableNamesComeFromTheAttributeLowerCasedOrTheClassName)
{
    // Only names from an attribute are lower-cased. A class without one, on itself or on a base
    // class, answers its class name unchanged, as TAddress does.
    struct Case { const char* name; const TRttiClass& type; const char* table; };
    const Case cases[] = {
        {"attribute", TDocument::StaticClass(), "documents"},
        {"subclass without attribute", TSignedDocument::StaticClass(), "documents"},
        {"complex part: its class name", TAddress::StaticClass(), "TAddress"},
        {"root class", TOrmObject::StaticClass(), "TOrmObject"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTableName(c.type), QString::fromUtf8(c.table)) << c.name;
}

TEST(CoreDBMapping, ColumnNamesComeFromColumnOrPrimaryKeyAttributesElseThePropertyName)
{
    // A property without an attribute keeps its case at this level. The commands do the rest: they
    // read Name from the column "name" and return it under the alias "Name".
    struct Case { const char* property; const char* column; };
    const Case cases[] = {
        {"DocID", "doc_id"},      // PrimaryKeyAttribute("DOC_ID")
        {"DocNum", "doc_num"},    // ColumnAttribute("DOC_NUM")
        {"Name", "Name"},         // no attribute: as declared
        {"ClientID", "client_id"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetColumnName(PropertyOf(TDocument::StaticClass(), QString::fromUtf8(c.property))),
                  QString::fromUtf8(c.column))
            << c.property;
}

TEST(CoreDBMapping, AttributesKeepTheirNamesLowerCased)
{
    const ForeignKeyAttribute fk(QStringLiteral("Documents"), QStringLiteral("DOC_ID"));
    EXPECT_EQ(fk.TableName(), QStringLiteral("documents"));
    EXPECT_EQ(fk.FieldName(), QStringLiteral("doc_id"));
    // Lower-casing covers letters beyond ASCII too, here Cyrillic.
    EXPECT_EQ(TableAttribute(QStringLiteral("Документы")).Name(), QStringLiteral("документы"));
    EXPECT_EQ(PrimaryKeyAttribute(QStringLiteral("ID")).FieldName(), QStringLiteral("id"));
}

TEST(CoreDBMapping, AHiddenPropertyIsMappedOnceAsTheSubclassDeclaresIt)
{
    // The subclass declares Name and DocNum again. Mapping both declarations would give the table
    // two columns for one value, so the inherited ones must give way.
    const TRttiClass& type = TSignedDocument::StaticClass();
    const QStringList names = MappedNames(type);
    EXPECT_EQ(names.count(QStringLiteral("Name")), 1);
    EXPECT_EQ(names.count(QStringLiteral("DocNum")), 1);
    // The subclass's own properties come first, then the inherited ones.
    EXPECT_EQ(names.mid(0, 3), (QStringList{"Name", "DocNum", "DocID"}));
    EXPECT_EQ(GetColumnName(PropertyOf(type, QStringLiteral("Name"))), QStringLiteral("signer"));
    // Declared again without attributes: the ancestor's attributes still hold.
    const TRttiProperty& docNum = PropertyOf(type, QStringLiteral("DocNum"));
    EXPECT_EQ(GetColumnName(docNum), QStringLiteral("doc_num"));
    ASSERT_NE(FindPropertyAttribute<MaxLengthAttribute>(docNum), nullptr);
    EXPECT_EQ(FindPropertyAttribute<MaxLengthAttribute>(docNum)->MaxLength(), 10);
    // The two redeclared columns lead, and the inherited ones follow in their old order without
    // them. Name now maps to signer.
    EXPECT_EQ(GetColumnNames(type),
              (QStringList{"signer", "doc_num", "doc_id", "doc_date", "client_id", "body"}));
}

TEST(CoreDBMapping, ClassAttributesAreFoundOnTheNearestBaseClass)
{
    // TSignedDocument has no table attribute of its own; the search goes up the base classes and
    // stops at TDocument.
    const TableAttribute* table = FindTypeAttribute<TableAttribute>(TSignedDocument::StaticClass());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Name(), QStringLiteral("documents"));
    EXPECT_TRUE(IsComplexType(&TAddress::StaticClass()));
    EXPECT_FALSE(IsComplexType(&TClient::StaticClass()));
    // A null class is allowed and is simply not complex, so callers need no check of their own.
    EXPECT_FALSE(IsComplexType(nullptr));
}

TEST(CoreDBMapping, ColumnPropertiesTakeComplexPartsInPlaceAndLeaveRelationsOut)
{
    // The address puts city and street in the place where it is declared and adds no column of its
    // own.
    EXPECT_EQ(GetColumnNames(TClient::StaticClass()), (QStringList{"client_id", "name", "city", "street"}));
    // Client (a reference) and Items (a collection) are relations, not columns.
    EXPECT_EQ(GetColumnNames(TDocument::StaticClass()),
              (QStringList{"doc_id", "doc_num", "doc_date", "Name", "client_id", "body"}));
}

TEST(CoreDBMapping, AMappedPropertyOfAnUnsupportedKindIsRefused)
{
    // Leaving such a property out in silence would mean a value that is never stored, so asking
    // for the columns fails and names the class and the property.
    EXPECT_EQ(ErrorOf<EAssertionFailed>([] { GetColumnProperties(TFlaggedDocument::StaticClass()); }),
              QStringLiteral("Unsupported type: Boolean (class: TFlaggedDocument, property: Signed)"));
    // Not mapped, or neither public nor published: no column and no error.
    EXPECT_EQ(GetColumnNames(TQuietDocument::StaticClass()), QStringList{"doc_id"});
}

TEST(CoreDBMapping, PropertiesDescribeTheirKindsAndAccess)
{
    // DocDate is described as tkFloat, although the member holds a QDateTime, so code that goes by
    // the kind alone must not take it for an ordinary number. Items is readable but not writable:
    // the list is part of the document and is filled, not replaced.
    struct Case { const char* property; TTypeKind kind; bool writable; };
    const Case cases[] = {
        {"DocID", tkInt64, true}, {"DocNum", tkUString, true}, {"DocDate", tkFloat, true},
        {"Body", tkDynArray, true}, {"Client", tkClass, true}, {"Items", tkClass, false},
    };
    for (const Case& c : cases) {
        const TRttiProperty& p = PropertyOf(TDocument::StaticClass(), QString::fromUtf8(c.property));
        EXPECT_EQ(p.Kind, c.kind) << c.property;
        EXPECT_TRUE(p.IsReadable()) << c.property;
        EXPECT_EQ(p.IsWritable(), c.writable) << c.property;
    }
}

TEST(CoreDBMapping, AccessorsReadAndWriteTheMembers)
{
    TDocument doc;
    const TRttiClass& type = TDocument::StaticClass();
    // The setter converts the value to the member's type, so the text "42" becomes the number 42.
    PropertyOf(type, QStringLiteral("DocID")).Setter(doc, QStringLiteral("42"));
    PropertyOf(type, QStringLiteral("DocNum")).Setter(doc, QVariant()); // NULL: empty text
    // Objects have a setter of their own, which takes them by unique_ptr, so the document owns the
    // client from here on.
    PropertyOf(type, QStringLiteral("Client")).ObjectSetter(doc, std::make_unique<TClient>());
    EXPECT_EQ(doc.DocID, 42);
    EXPECT_TRUE(doc.DocNum.isEmpty());
    EXPECT_NE(doc.Client, nullptr);
    // The getter gives the address of the member itself and no copy, so changes made through it
    // reach the document.
    EXPECT_EQ(PropertyOf(type, QStringLiteral("Items")).ObjectGetter(doc), &doc.Items);
    // A text that is no number raises a conversion error with a message in Russian, which must
    // match word for word.
    EXPECT_EQ(ErrorOf<EConvertError>([&] { PropertyOf(type, QStringLiteral("DocID")).Setter(doc, QStringLiteral("abc")); }),
              QStringLiteral("«abc» не является числом"));
}

TEST(CoreDBMapping, InstancesAreMadeByTheirDescription)
{
    // The instance comes back as a pointer to the common base class, so its real class is checked
    // with a cast and again through ClassType.
    const std::unique_ptr<TOrmObject> object = TSignedDocument::StaticClass().CreateInstance();
    ASSERT_NE(dynamic_cast<TSignedDocument*>(object.get()), nullptr);
    EXPECT_EQ(&object->ClassType(), &TSignedDocument::StaticClass());
    EXPECT_TRUE(object->ClassType().InheritsFrom(TDocument::StaticClass()));
    EXPECT_FALSE(TDocument::StaticClass().InheritsFrom(TSignedDocument::StaticClass()));
}

TEST(CoreDBMapping, SerializationAttributesAreFoundLikeTheOthers)
{
    // The list mixes attributes of several classes. The search goes by class, not by position, and
    // gives null for a class that is not in the list.
    const TAttributeList attributes{XMLPathAttribute(QStringLiteral("Doc/Num")),
                                    NodeNameAttribute(QStringLiteral("Num"), true), XMLNotMappedAttribute()};
    ASSERT_NE(FindAttributeByClass<NodeNameAttribute>(attributes), nullptr);
    EXPECT_TRUE(FindAttributeByClass<NodeNameAttribute>(attributes)->Required());
    EXPECT_EQ(FindAttributeByClass<XMLPathAttribute>(attributes)->Path(), QStringLiteral("Doc/Num"));
    EXPECT_EQ(FindAttributeByClass<ColumnAttribute>(attributes), nullptr);
}

TEST(SerializationCollections, AnEnumeratorWalksTheItemsAsTheyWereWhenItWasMade)
{
    TObjectList<TDocItem> items;
    // Add takes ownership and returns a plain pointer, which the test keeps for comparing.
    TDocItem* first = items.Add(std::make_unique<TDocItem>());
    TDocItem* second = items.Add(std::make_unique<TDocItem>());
    const std::unique_ptr<IObjectEnumerator> e = items.GetEnumerator();
    items.Add(std::make_unique<TDocItem>()); // not in the copy
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(e->GetCurrent(), first);
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(e->GetCurrent(), second);
    // The list holds three items by now, but the enumerator ends after the two it copied.
    EXPECT_FALSE(e->MoveNext());
    EXPECT_FALSE(e->MoveNext());
    // Reset returns to the start of the enumerator's own copy.
    e->Reset();
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(e->GetCurrent(), first);
    EXPECT_EQ(&items.GetItemClass(), &TDocItem::StaticClass());
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
}

TEST(SerializationCollections, AnItemOfAnotherClassIsRefused)
{
    TObjectList<TDocItem> items;
    // The list's own Add takes only TDocItem, which the compiler checks. Through the interface any
    // object of the base class can be passed, so the class has to be checked at run time.
    ISerializableCollection& collection = items;
    EXPECT_EQ(ErrorOf<EAssertionFailed>([&] { collection.Add(std::make_unique<TClient>()); }),
              QStringLiteral("TClient is not an item of a list of TDocItem"));
    // The refusal comes before the object is stored, so the list is unchanged.
    EXPECT_EQ(items.Count(), 0);
}

} // namespace
