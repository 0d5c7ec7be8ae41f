#pragma once

#include <QString>

// Views written as "select * from <table> ..." showed every column of their
// table in the old databases, also the ones added later. PostgreSQL fixes the
// column list when the view is made, so a step that adds columns to such a
// table makes the view again with the same text; a view that is not there is
// left missing.
void RefreshStarView(const QString& view, const QString& createText);
