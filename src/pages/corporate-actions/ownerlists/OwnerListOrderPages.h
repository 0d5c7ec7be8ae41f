#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;
class TOrderEditorFactory;

// The pages of the owner-list order 62 ("62_01"), of order 63 ("63_01") and
// of the notice of consent ("AsAdvice"), described by data.
TPageDescription OwnerListOrderDescription(const QString& id);
void RegisterOwnerListOrderPages(TOrderEditorFactory& registry);

// The rules of each page (Order62Page, Order63Page, AsAdvicePage).
const IPageRules& Order62PageRules();
const IPageRules& Order63PageRules();
const IPageRules& AsAdvicePageRules();
