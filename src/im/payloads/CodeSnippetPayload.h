#pragma once
#include <string>

// The text of a code snippet (type 64): {"Code", "CodeType"}. A text that is
// not such JSON is shown as the code itself, in the default language.
struct CodeSnippetPayload {
    static constexpr const char* kDefaultCodeType = "languare-objectivec";

    std::string code;
    std::string codeType;

    static CodeSnippetPayload fromText(const std::string& text);
    std::string toJson() const;
};
