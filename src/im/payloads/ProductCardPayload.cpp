/*
 * Reads and writes a product card, keeping the product dictionary whole, and builds the card's
 * link text from the product's detail URL.
 */
#include "im/payloads/ProductCardPayload.h"

#include "im/payloads/PayloadJson.h"

ProductCardPayload ProductCardPayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    ProductCardPayload p;
    auto it = o.find("data");
    // A "data" that is missing or not an object leaves the empty product, so hasData() is false.
    if (it != o.end() && it->is_object()) p.product = *it;
    return p;
}

std::string ProductCardPayload::toJson() const {
    base::Value o = base::Value::object();
    o["data"] = product;
    return PayloadJson::write(o);
}

std::string ProductCardPayload::touchDtlUrl() const { return PayloadJson::text(product, "touchDtlUrl"); }

std::string ProductCardPayload::text() const { return linkMarkup(touchDtlUrl()); }

std::string ProductCardPayload::linkMarkup(const std::string& url) {
    // The URL is inserted as it stands, between the quotes of the value attribute.
    return "[obj type=\"url\" value=\"" + url + "\"]";
}
