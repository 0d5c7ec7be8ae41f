#pragma once

class IPageRules;
class TOrderEditorFactory;
struct TPageDescription;

// The page of the tax deduction change instruction ("653N_1"), described by
// data and registered under its identifier.
TPageDescription Order653NDescription();
void RegisterOrder653NPages(TOrderEditorFactory& registry);
// The page's rules (Order653NPage).
const IPageRules& Order653NPageRules();
