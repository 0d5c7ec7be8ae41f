/*
 * Loads and saves graphs of mapped objects, driven by their type descriptions. Loading selects the
 * rows of a class, fills the column properties first and then uses the keys just read to fetch
 * referenced objects and collections, each with its own relations. Saving flattens the graph into
 * a list inside one transaction and updates or inserts its objects in turn. When an insert returns
 * an identity, it is written into the object and into the foreign keys of the objects still
 * waiting, so the order of the list decides whether a row is written with its keys in place.
 */
#include "core/orm/CoreDBRepository.h"

#include "core/Exceptions.h"
#include "core/orm/CoreDBCommands.h"
#include "core/orm/CoreDBContext.h"
#include "core/orm/CoreDBFilter.h"

#include <QStringList>

namespace {

bool isNull_CoreDBRepository(const QVariant& value)
{
    // A missing column or result gives an invalid variant, a NULL column a null one; both mean no
    // value here.
    return !value.isValid() || value.isNull();
}

bool sameName(const QString& a, const QString& b)
{
    // Attribute names are lower-cased, but a class or property without such an attribute goes by
    // its own name in its own case, so names are compared without case.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The foreign keys of a property: its own, else those of the property of the same
// name in the nearest ancestor that gives any.
std::vector<const ForeignKeyAttribute*> foreignKeysOf(const TRttiProperty& property)
{
    std::vector<const ForeignKeyAttribute*> keys;
    auto collect = [&keys](const TAttributeList& attributes) {
        for (const TAttr& a : attributes)
            if (const auto* fk = dynamic_cast<const ForeignKeyAttribute*>(a.get()))
                keys.push_back(fk);
    };
    collect(property.Attributes);
    // Keys of the property itself hide the inherited ones; the two sets are not merged.
    if (!keys.empty() || !property.DeclaringClass)
        return keys;
    for (const TRttiClass* c = property.DeclaringClass().ParentClass(); c && keys.empty(); c = c->ParentClass())
        if (const TRttiProperty* ancestor = c->FindDeclaredProperty(property.Name))
            collect(ancestor->Attributes);
    return keys;
}

// The nested object of a readable class property of a complex type, else nullptr.
TOrmObject* complexPart(const TRttiProperty& property, TOrmObject& object)
{
    if (property.Kind != tkClass || !property.ObjectGetter || !IsComplexType(property.GetPropertyClass()))
        return nullptr;
    return property.ObjectGetter(object);
}

bool isComplexProperty(const TRttiProperty& property)
{
    // True even when the nested object is nullptr or cannot be read, so callers can tell an absent
    // complex part from a relation.
    return property.Kind == tkClass && IsComplexType(property.GetPropertyClass());
}

// The identity text written into a property: a number for integer properties (a
// text that is no number leaves it unchanged), the text for text properties.
void assignKey(const TRttiProperty& property, TOrmObject& object, const QString& identity)
{
    if (!property.Setter)
        return;
    switch (property.Kind) {
    case tkInteger: case tkInt64: {
        bool ok = false;
        // The identity arrives as text whatever its type on the server: "42" becomes the number 42
        // here and stays "42" in a text property.
        const qint64 n = identity.trimmed().toLongLong(&ok);
        if (ok)
            property.Setter(object, n);
        break;
    }
    case tkChar: case tkWChar: case tkString: case tkLString: case tkWString: case tkUString:
        property.Setter(object, identity);
        break;
    default:
        break;
    }
}

// (column, value) of the keys that the object and its complex parts give.
void primaryKeyValues(TOrmObject& object, QStringList& names, QVariantList& values)
{
    // Names and values are appended in pairs, so the lists keep the equal length that
    // MakeEqualityFilters demands. A key that is NULL is listed too, and a complex part that is
    // nullptr adds nothing.
    for (const TRttiProperty* p : GetMappedProperties(object.ClassType())) {
        if (!p->IsReadable())
            continue;
        if (isComplexProperty(*p)) {
            if (TOrmObject* nested = p->ObjectGetter(object))
                primaryKeyValues(*nested, names, values);
        } else if (HasPropertyAttribute<PrimaryKeyAttribute>(*p) && p->Getter) {
            names << GetColumnName(*p);
            values << p->Getter(object);
        }
    }
}

// (column, value) of the foreign keys of the object (and its complex parts) into
// the table.
void referenceKeyValues(TOrmObject& object, const QString& table, QStringList& names, QVariantList& values)
{
    // Works the other way round from collectionFilters: the names are columns of the referenced
    // table, the values come from this object. For a foreign key ("clients", "id") on a property
    // holding 7, the pair is (id, 7). Several properties that point into the table together give a
    // composite key.
    for (const TRttiProperty* p : GetMappedProperties(object.ClassType())) {
        if (isComplexProperty(*p)) {
            if (TOrmObject* nested = complexPart(*p, object))
                referenceKeyValues(*nested, table, names, values);
            continue;
        }
        if (!p->Getter)
            continue;
        for (const ForeignKeyAttribute* fk : foreignKeysOf(*p)) {
            if (sameName(fk->TableName(), table)) {
                names << fk->FieldName();
                values << p->Getter(object);
                // One property supplies one key column of the table.
                break;
            }
        }
    }
}

// A foreign key together with the column that holds it in its own class's table. The attribute
// belongs to the type description and is not owned here.
struct TForeignKey
{
    const ForeignKeyAttribute* attribute;
    QString column;
};

// The foreign keys of a class's mapped properties, complex parts included.
void foreignKeys(const TRttiClass& type, std::vector<TForeignKey>& keys)
{
    // Works on the class alone, because the keys are needed before any item has been loaded.
    for (const TRttiProperty* p : GetMappedProperties(type)) {
        if (isComplexProperty(*p)) {
            foreignKeys(*p->GetPropertyClass(), keys);
            continue;
        }
        for (const ForeignKeyAttribute* fk : foreignKeysOf(*p))
            keys.push_back({fk, GetColumnName(*p)});
    }
}

// Keeps a column from being tested twice when several matches lead to the same foreign key.
bool hasFilterOn(const TDBCommandFilters& filters, const QString& column)
{
    for (const auto& f : filters)
        if (sameName(f->FieldName(), column))
            return true;
    return false;
}

// The filters that select the items of a collection owned by the object: the
// item's foreign keys that name a column of the owner's table.
void collectionFilters(TOrmObject& object, const QString& ownerTable, const std::vector<TForeignKey>& keys,
                       TDBCommandFilters& filters)
{
    for (const TRttiProperty* p : GetMappedProperties(object.ClassType())) {
        if (!p->IsReadable())
            continue;
        if (isComplexProperty(*p)) {
            if (TOrmObject* nested = p->ObjectGetter(object))
                collectionFilters(*nested, ownerTable, keys, filters);
            continue;
        }
        if (!IsSimpleKind(*p) || !p->Getter)
            continue;
        const QString column = GetColumnName(*p);
        // Say the owner's table is orders and its column id holds 15. An item key ("orders", "id")
        // kept in column order_id then gives the filter order_id = 15. Both table and column must
        // match, so keys into other tables are passed over.
        for (const TForeignKey& key : keys) {
            if (sameName(key.attribute->FieldName(), column) && sameName(key.attribute->TableName(), ownerTable)
                && !hasFilterOn(filters, key.column))
                filters.push_back(std::make_shared<TDBCommandFilter>(key.column, p->Getter(object), fcEquals));
        }
    }
}

// The column values of the object (its complex parts in place).
void fieldValues(TOrmObject* object, bool withIdentity, TDBParams& values)
{
    // A complex part that is nullptr adds no columns: an update leaves them alone and an insert
    // leaves them to their defaults.
    if (!object)
        return;
    for (const TRttiProperty* p : GetMappedProperties(object->ClassType())) {
        // An identity value is written only when the caller asks for it and the attribute lets the
        // program supply it. Updates pass False and so leave identity columns out.
        if (const IdentityAttribute* identity = FindPropertyAttribute<IdentityAttribute>(*p))
            if (!withIdentity || !identity->CanUpdate())
                continue;
        if (isComplexProperty(*p)) {
            if (p->ObjectGetter)
                fieldValues(p->ObjectGetter(*object), withIdentity, values);
        } else if (p->Kind == tkDynArray) {
            // Dynamic arrays other than byte arrays have no column value and are skipped.
            if (p->IsByteArray && p->Getter)
                values.emplace_back(GetColumnName(*p), p->Getter(*object).toByteArray());
        } else if (IsSimpleKind(*p) && p->Getter) {
            QVariant value = p->Getter(*object);
            const MaxLengthAttribute* maxLength = FindPropertyAttribute<MaxLengthAttribute>(*p);
            // With a maximum of 5, "abcdefg" is written as "abcde"; zero or less means no limit.
            // NULL is kept out because toString would turn it into an empty text.
            if (maxLength && maxLength->MaxLength() > 0 && !isNull_CoreDBRepository(value))
                value = value.toString().left(maxLength->MaxLength());
            values.emplace_back(GetColumnName(*p), value);
        }
    }
}

// The first mapped property of the class with IdentityAttribute.
const TRttiProperty* identityProperty(const TRttiClass& type, bool writableOnly)
{
    // InsertObject accepts a read-only property, since it needs just the column; AssignIdentity
    // asks for a writable one. Complex parts are not searched.
    for (const TRttiProperty* p : GetMappedProperties(type))
        if (HasPropertyAttribute<IdentityAttribute>(*p) && (!writableOnly || p->IsWritable()))
            return p;
    return nullptr;
}

// Writes the identity into the first property of the object (or of its complex
// parts) that refers to the column of the table; True when one did.
bool propagateInto(TOrmObject& object, const QString& table, const QString& identity, const QString& column)
{
    // Both table and column must match the foreign key. The first match ends the search, also for
    // the callers further up the recursion.
    for (const TRttiProperty* p : GetMappedProperties(object.ClassType())) {
        if (isComplexProperty(*p)) {
            if (TOrmObject* nested = complexPart(*p, object))
                if (propagateInto(*nested, table, identity, column))
                    return true;
            continue;
        }
        for (const ForeignKeyAttribute* fk : foreignKeysOf(*p)) {
            if (sameName(fk->TableName(), table) && sameName(fk->FieldName(), column)) {
                assignKey(*p, object, identity);
                return true;
            }
        }
    }
    return false;
}

} // namespace

TRepository::TRepository(const QSqlDatabase& connection) : FDBContext(std::make_unique<TADODBContext>(connection))
{
}

TRepository::TRepository(std::unique_ptr<IDBContext> context) : FDBContext(std::move(context))
{
}

TRepository::~TRepository() = default;

std::vector<std::unique_ptr<TOrmObject>> TRepository::FindByKeys(const TRttiClass& type,
                                                                  const TDBCommandFilters& filters)
{
    // The columns asked for are those that LoadProperties looks up, under the same names. The same
    // row found twice gives two separate objects.
    const TSelectCommand select(GetTableName(type), filters, GetColumnNames(type));
    const std::shared_ptr<IDBDataReaderEnumerable> rows = FDBContext->Open(select);
    std::vector<std::unique_ptr<TOrmObject>> result;
    const std::unique_ptr<IDBDataReaderEnumerator> row = rows->GetEnumerator();
    while (row->MoveNext()) {
        std::unique_ptr<TOrmObject> object = type.CreateInstance();
        // Column values come before relations, because the foreign keys that LoadRelations follows
        // are read from these properties.
        LoadProperties(type, *row->GetCurrent(), object.get());
        // Runs further selects while this loop is still walking its rows; TADODBContext allows
        // that because its rows are already in memory.
        LoadRelations(object.get(), *object);
        if (auto* callback = dynamic_cast<ILoadingCallback*>(object.get()))
            callback->AfterLoading();
        result.push_back(std::move(object));
    }
    return result;
}

std::unique_ptr<TOrmObject> TRepository::First(const TRttiClass& type, const TDBCommandFilters& filters)
{
    // Every match is loaded with its relations; the objects after the first are freed on return.
    std::vector<std::unique_ptr<TOrmObject>> found = FindByKeys(type, filters);
    if (found.empty())
        return nullptr;
    return std::move(found.front());
}

void TRepository::LoadProperties(const TRttiClass& type, const IDBDataReader& row, TOrmObject* object)
{
    if (!object)
        return;
    // The class is passed separately from the object so that a complex part can be filled from the
    // same row by its property's class. Other class properties are left to LoadRelations.
    for (const TRttiProperty* p : GetMappedProperties(type)) {
        if (p->Kind == tkClass) {
            if (TOrmObject* nested = complexPart(*p, *object))
                LoadProperties(*p->GetPropertyClass(), row, nested);
        } else if (p->Kind == tkDynArray) {
            if (!p->Setter)
                continue;
            const QVariant value = row.GetValue(GetColumnName(*p));
            // NULL leaves the array as the object's constructor set it, while a value that is not
            // bytes raises.
            if (p->IsByteArray && value.metaType().id() == QMetaType::QByteArray && !value.isNull())
                p->Setter(*object, value);
            else if (!isNull_CoreDBRepository(value))
                throw EAssertionFailed(QStringLiteral("Column %1 holds no bytes (class: %2, property: %3)")
                                           .arg(GetColumnName(*p), type.Name, p->Name));
        } else if (IsSimpleKind(*p) && p->Setter) {
            // Unlike the arrays above, NULL is passed on to the setter as well.
            p->Setter(*object, row.GetValue(GetColumnName(*p)));
        }
    }
}

void TRepository::LoadRelations(TOrmObject* object, TOrmObject& owner)
{
    // Complex parts are passed in without a test, so nullptr ends here.
    if (!object)
        return;
    // The relations of a complex part belong to the object whose row holds it.
    TOrmObject& realOwner = IsComplexType(&object->ClassType()) ? owner : *object;
    // Relations are set on object, but their keys are looked up in realOwner, whose class names
    // the table. Nested complex parts hand the same owner on.
    for (const TRttiProperty* p : GetMappedProperties(object->ClassType())) {
        if (p->Kind != tkClass)
            continue;
        if (isComplexProperty(*p)) {
            if (p->ObjectGetter)
                LoadRelations(p->ObjectGetter(*object), realOwner);
            continue;
        }
        // A collection must already exist to be filled. Another object already held is kept as it
        // is, and an empty property with a setter is loaded as a reference.
        TOrmObject* held = p->ObjectGetter ? p->ObjectGetter(*object) : nullptr;
        if (held) {
            if (dynamic_cast<ISerializableCollection*>(held))
                LoadCollection(*p, *object, realOwner);
        } else if (p->ObjectSetter) {
            LoadReference(*p, *object, realOwner);
        }
    }
}

void TRepository::LoadReference(const TRttiProperty& property, TOrmObject& object, TOrmObject& owner)
{
    const TRttiClass* type = property.GetPropertyClass();
    if (!type)
        return;
    QStringList names;
    QVariantList values;
    // The keys are searched in the whole owner, complex parts included, not just in the part that
    // holds the reference.
    referenceKeyValues(owner, GetTableName(*type), names, values);
    // Without a foreign key there is nothing that names the row: a select without
    // a condition would take any row of the table.
    if (names.isEmpty())
        return;
    // When no row matches, First gives nullptr and the setter receives that.
    property.ObjectSetter(object, First(*type, TDBCommandFilter::MakeEqualityFilters(names, values)));
}

void TRepository::LoadCollection(const TRttiProperty& property, TOrmObject& object, TOrmObject& owner)
{
    auto* collection = dynamic_cast<ISerializableCollection*>(property.ObjectGetter(object));
    if (!collection)
        return;
    const TRttiClass& itemClass = collection->GetItemClass();
    // The item class says which columns point at the owner, and the owner supplies their values;
    // collectionFilters joins the two.
    std::vector<TForeignKey> keys;
    foreignKeys(itemClass, keys);
    TDBCommandFilters filters;
    collectionFilters(owner, GetTableName(owner.ClassType()), keys, filters);
    // Items whose foreign key names no column of the owner cannot be told apart
    // from other owners' items: none are loaded.
    if (filters.empty())
        return;
    // Emptied before the select, so that loading replaces items already present instead of adding
    // to them. A failing select therefore leaves the collection empty.
    collection->Clear();
    for (std::unique_ptr<TOrmObject>& item : FindByKeys(itemClass, filters))
        collection->Add(std::move(item));
}

void TRepository::Save(TOrmObject& object)
{
    // Stands outside the try block: if beginning fails, there is nothing to roll back.
    FDBContext->BeginTransaction();
    try {
        TSaveList list;
        CollectGraph(&object, list);
        while (!list.empty()) {
            TOrmObject* next = list.front();
            // Taken off before saving, so that AssignIdentity sees just the objects still to be
            // written.
            list.pop_front();
            const QVariant identity = SaveObject(*next);
            // NULL comes back from an update and from a class without an identity property; there
            // is nothing to pass on then.
            if (!isNull_CoreDBRepository(identity))
                AssignIdentity(*next, identity.toString(), list);
        }
        FDBContext->CommitTransaction();
    } catch (...) {
        try {
            FDBContext->RollbackTransaction();
        } catch (...) {
            // The failure that stopped the save is the one to report.
        }
        // Rethrows the failure of the save, since the inner handler has finished by now.
        throw;
    }
}

void TRepository::CollectGraph(TOrmObject* object, TSaveList& list)
{
    // Collections are skipped here because CollectChildren handles their items after the owner has
    // been listed.
    if (!object || dynamic_cast<ISerializableCollection*>(object))
        return;
    // An order O with a referenced client C and items I1 and I2 gives C, O, I1, I1, I2, I2.
    // Visited objects are not remembered, so the mapped class properties must not lead back to an
    // object already being collected.
    const TRttiClass& type = object->ClassType();
    // Referenced objects first, so that their identities reach the object.
    for (const TRttiProperty* p : GetMappedProperties(type))
        if (p->Kind == tkClass && p->ObjectGetter)
            CollectGraph(p->ObjectGetter(*object), list);
    // A complex part has no row of its own; fieldValues writes it with the object that holds it.
    // Its references are still collected.
    if (!IsComplexType(&type))
        list.push_back(object);
    CollectChildren(*object, list);
}

void TRepository::CollectChildren(TOrmObject& object, TSaveList& list)
{
    for (const TRttiProperty* p : GetMappedProperties(object.ClassType())) {
        if (p->Kind != tkClass || !p->ObjectGetter)
            continue;
        auto* collection = dynamic_cast<ISerializableCollection*>(p->ObjectGetter(object));
        if (!collection)
            continue;
        const std::unique_ptr<IObjectEnumerator> items = collection->GetEnumerator();
        while (items->MoveNext()) {
            TOrmObject* item = items->GetCurrent();
            // Lists the item after its own references and before the items of its own collections.
            CollectGraph(item, list);
            // Once more: the second turn finds the row the first wrote and updates it.
            if (item)
                list.push_back(item);
        }
    }
}

QVariant TRepository::SaveObject(TOrmObject& object)
{
    QStringList names;
    QVariantList values;
    primaryKeyValues(object, names, values);
    // Without a key the select in Exists would have no condition and match any row of the table.
    if (names.isEmpty())
        throw EAssertionFailed(QStringLiteral("Class %1 has no primary key").arg(object.ClassType().Name));
    // A new object whose key is still NULL is compared as key = NULL, which is true for no row, so
    // it goes on to the insert.
    const TDBCommandFilters keys = TDBCommandFilter::MakeEqualityFilters(names, values);
    if (Exists(object.ClassType(), keys)) {
        UpdateObject(object, keys);
        return QVariant();
    }
    return InsertObject(object);
}

bool TRepository::Exists(const TRttiClass& type, const TDBCommandFilters& filters)
{
    // A match is loaded completely, relations and AfterLoading included, and freed at once.
    return First(type, filters) != nullptr;
}

void TRepository::UpdateObject(TOrmObject& object, const TDBCommandFilters& keys)
{
    TDBParams values;
    // Columns of complex parts are part of the same statement, since they lie in the same row.
    fieldValues(&object, false, values);
    // A row of keys and identity only has nothing to change.
    if (values.empty())
        return;
    FDBContext->Execute(TUpdateCommand(GetTableName(object.ClassType()), keys, values));
}

QVariant TRepository::InsertObject(TOrmObject& object)
{
    const TRttiClass& type = object.ClassType();
    const TRttiProperty* identity = identityProperty(type, false);
    // The same answer decides both whether the identity value is among the columns and whether the
    // statement overrides the server's value.
    const bool canInsertIdentity = identity && FindPropertyAttribute<IdentityAttribute>(*identity)->CanUpdate();
    TDBParams values;
    fieldValues(&object, canInsertIdentity, values);
    if (!identity) {
        // No identity column means nothing to read back, so the plain insert is executed without a
        // result.
        FDBContext->Execute(TInsertCommand(GetTableName(type), false, values));
        return QVariant();
    }
    const TInsertCommand insert(GetTableName(type), canInsertIdentity, values, GetColumnName(*identity));
    // The list that Open answers is gone after this statement; the enumerator of TADODBContext
    // keeps its own share of the rows.
    const std::unique_ptr<IDBDataReaderEnumerator> row = FDBContext->Open(insert)->GetEnumerator();
    if (!row->MoveNext())
        return QVariant();
    // Matches the alias that TInsertCommand gives the returned column.
    return row->GetCurrent()->GetValue(QStringLiteral("id"));
}

void TRepository::AssignIdentity(TOrmObject& object, const QString& identity, const TSaveList& remaining)
{
    const TRttiClass& type = object.ClassType();
    // Without a writable identity property neither the object nor the waiting ones receive the
    // value.
    const TRttiProperty* property = identityProperty(type, true);
    if (!property)
        return;
    assignKey(*property, object, identity);
    const QString table = GetTableName(type);
    const QString column = GetColumnName(*property);
    // Every waiting object with a matching foreign key gets the identity, and a later one
    // overwrites it. With new objects listed as A, a1, a1, A, B, b1, b1, B, b1 first receives A's
    // identity and then B's, because B is inserted before b1 is saved.
    for (TOrmObject* other : remaining)
        if (other)
            propagateInto(*other, table, identity, column);
}
