#pragma once

class IPageRules;
class TOrderEditorFactory;
struct TPageDescription;

// The page of the beneficiary disclosure instruction ("653_1"), described by
// data and registered under its identifier.
TPageDescription Order653Description();
void RegisterOrder653Pages(TOrderEditorFactory& registry);
// The page's rules (Order653Page).
const IPageRules& Order653PageRules();
