#include "updatelib/steps/StarViews.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

void RefreshStarView(const QString& view, const QString& createText)
{
    if (!ViewExists(view))
        return;
    // The new columns come after the old ones, so the view can be replaced in
    // place and whatever is built on it stays.
    QString text = createText.trimmed();
    text.replace(0, QStringLiteral("create view").size(), QStringLiteral("create or replace view"));
    ExecuteStatement(text);
}
