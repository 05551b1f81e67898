#pragma once
#include <string>

// A text as a JavaScript string literal between single quotes: quotes,
// backslashes, line breaks, "<" and ">" (so "</script>" cannot end a page's
// script) and every control character escaped. The text is UTF-8.
std::string javaScriptStringLiteral(const std::string& text);
