#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

#include <span>

class IPageRules;
class TOrderEditorFactory;

// The descriptions of the securities transfer order pages (order 10): the
// base page "10", which is no page of its own, and the format versions
// "10_1" to "10_5", each a delta over the one before.
std::span<const TPageTable* const> Order10PageTables();
// The identifiers of the format versions, in order.
const QStringList& Order10PageIds();
// The description of the page read over its bases.
TPageDescription Order10Description(const QString& id);
// Registers every format version (identifiers registered already are left
// as they are); a description that names what its base lacks is refused
// here, with its page and field named.
void RegisterOrder10Pages(TOrderEditorFactory& registry);

// The rules of the base page (the dictionaries narrowed on entering the
// account and section edits) and of the versions (narrowed on change).
const IPageRules& Order10BaseRules();
const IPageRules& Order10VersionRules();
