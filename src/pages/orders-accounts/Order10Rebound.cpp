/*
 * Builds a page delta by copying named fields of a base description, overlaying the given settings
 * and queuing a removal of each original. A name the base lacks throws EPageDescriptionError.
 */
#include "pages/orders-accounts/Order10Rebound.h"

TReboundDelta ReboundDelta(const TPageDescription& base, std::initializer_list<TReboundField> fields,
                           std::initializer_list<TDescChange> changes)
{
    TReboundDelta delta;
    for (const TReboundField& rebound : fields) {
        const TFieldDesc* field = base.Field(QString::fromLatin1(rebound.name));
        if (!field)
            throw EPageDescriptionError(
                QStringLiteral("Поле %1 не найдено в описании %2").arg(QString::fromLatin1(rebound.name), base.id));
        TFieldDesc copy = *field;
        if (rebound.column)
            copy.column = rebound.column;
        // There is no "not given" value here, so the base's requirement is replaced even when the
        // caller omits it: it then becomes Painted.
        copy.required = rebound.required;
        if (rebound.sql)
            copy.sql = rebound.sql;
        if (rebound.dialogCaption)
            copy.dialogCaption = rebound.dialogCaption;
        if (rebound.nameField)
            copy.nameField = rebound.nameField;
        if (rebound.defaultValue)
            copy.defaultValue = rebound.defaultValue;
        // These two flags can be switched on by a rebound, not off.
        copy.noButton = copy.noButton || rebound.noButton;
        copy.noFastFind = copy.noFastFind || rebound.noFastFind;
        delta.fields.push_back(copy);
        delta.changes.push_back({.kind = TChangeKind::Remove, .name = rebound.name});
    }
    delta.changes.insert(delta.changes.end(), changes.begin(), changes.end());
    return delta;
}
