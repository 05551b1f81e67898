#pragma once
#include "base/Value.h"

#include <string>

// A product card (type 4096): the extend information {"data": the product
// exactly as the product look-up returned it}; the text the link mark-up of
// the product's detail page.
struct ProductCardPayload {
    base::Value product = base::Value::object();

    static ProductCardPayload fromJson(const std::string& text);
    // False when the JSON had no "data" object: the card is shown as text.
    bool hasData() const { return product.is_object() && !product.empty(); }
    std::string toJson() const;
    std::string touchDtlUrl() const;
    // "[obj type="url" value="<touchDtlUrl>"]".
    std::string text() const;
    static std::string linkMarkup(const std::string& url);
};
