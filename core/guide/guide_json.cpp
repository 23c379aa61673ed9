/*
 * Reads the guided plan's answers from JSON text into GuideAnswers and writes them back out. A
 * Reader walks the parsed document section by section, checking that each object holds only known
 * keys and that each value has the JSON type it needs. The first mismatch stores a refusal with
 * the answer's path, and the false it returns stops every later step. Values are only checked for
 * type and for fitting in a float, so out-of-range numbers pass through. Names are narrowed from
 * UTF-8 to single bytes on reading and widened again on writing. Any field the file leaves out
 * keeps GuideAnswers' default.
 */
#include "core/guide/guide_json.h"

#include "core/model/file_util.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <initializer_list>
#include <sstream>

namespace ovalune {

namespace {

using Json = nlohmann::ordered_json;

// The text's size is checked against this before parsing: 1024 * 1024 = 1,048,576 bytes, and
// anything longer is refused unread.
constexpr std::size_t kMaxAnswersBytes = 1024 * 1024;

// The first wrong key ends the reading; its refusal is kept here.
struct Reader {
    // Empty until the first failure; guideAnswersFromJson dereferences it only after answers() has
    // returned false.
    std::optional<Refusal> refusal;

    // Returns false so that callers can write `return fail(...)`. Only the first message is
    // stored, so an outer failure cannot overwrite the inner one that caused it.
    bool fail(const std::string& path, const std::string& message) {
        if (!refusal) {
            refusal = makeRefusal(message, kGuideCaption);
            refusal->path = path;
        }
        return false;
    }

    // An object whose every key is one of `known`.
    bool object(const Json& j, const std::string& path, std::initializer_list<const char*> known) {
        // At the root the path is empty, so the message names "The answers" instead of a path.
        if (!j.is_object())
            return fail(path, (path.empty() ? std::string("The answers") : path) + " must be an object { ... }.");
        // Each key is compared by exact string equality. For example, a key "ages" inside "you" is
        // refused with path "you.ages" and the message "\"ages\" is not a known answer in you."
        for (const auto& [key, value] : j.items()) {
            bool ok = false;
            for (const char* k : known)
                ok = ok || key == k;
            if (!ok)
                return fail(join(path, key), "\"" + key + "\" is not a known answer" +
                                                 (path.empty() ? std::string() : " in " + path) + ".");
        }
        return true;
    }

    // Root keys stand alone: join("", "spending") gives "spending", while join("home", "value")
    // gives "home.value".
    static std::string join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }

    bool number(const Json& j, const std::string& path, const char* key, float& out) {
        // An absent key leaves `out` untouched, which is how the defaults set by GuideAnswers
        // survive.
        if (!j.contains(key))
            return true;
        const Json& v = j.at(key);
        // Integers and decimals both pass, but a quoted "58" is a string and is refused.
        if (!v.is_number())
            return fail(join(path, key), join(path, key) + " must be a number (no quotes, no commas).");
        const double d = v.get<double>();
        // The range checks come later with the field's own words; only what a float cannot hold stops here.
        if (!(d > -1e30 && d < 1e30))
            return fail(join(path, key), join(path, key) + " is far out of range.");
        out = static_cast<float>(d);
        return true;
    }

    bool boolean(const Json& j, const std::string& path, const char* key, bool& out) {
        if (!j.contains(key))
            return true;
        // Only JSON true or false is accepted; 0 and 1 are numbers and are refused.
        if (!j.at(key).is_boolean())
            return fail(join(path, key), join(path, key) + " must be true or false.");
        out = j.at(key).get<bool>();
        return true;
    }

    // A name in UTF-8, kept as the single-byte text every record holds; a character beyond it is refused.
    bool text(const Json& j, const std::string& path, const char* key, std::string& out) {
        if (!j.contains(key))
            return true;
        if (!j.at(key).is_string())
            return fail(join(path, key), join(path, key) + " must be a text in quotes.");
        const std::string s = j.at(key).get<std::string>();
        std::string bytes;
        // Bytes below 0x80 are copied as they are. A two-byte sequence led by 0xC2 or 0xC3 carries
        // a code point from U+0080 to U+00FF; it is rebuilt from the lead's low two bits and the
        // next byte's low six. For "é" (C3 A9): (0x03 << 6) | 0x29 = 0xE9. Any other lead byte, or
        // a lead at the very end of the string, is refused.
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c < 0x80) {
                bytes += static_cast<char>(c);
            } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
                bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F));
            } else {
                return fail(join(path, key), join(path, key) + " holds a character the plan's texts cannot keep.");
            }
        }
        // `out` is assigned only once the whole name has been accepted, so a refused name leaves
        // the earlier value in place.
        out = bytes;
        return true;
    }

    // The list of allowed names is built in the order the options are given. A value that is not a
    // string falls through to the same refusal as an unknown name, for example "income[0].kind
    // must be one of pension, social_security, annuity, work, other."
    template <typename E>
    bool choice(const Json& j, const std::string& path, const char* key, std::initializer_list<std::pair<const char*, E>> options,
                E& out) {
        if (!j.contains(key))
            return true;
        std::string list;
        for (const auto& [name, value] : options)
            list += (list.empty() ? "" : ", ") + std::string(name);
        if (j.at(key).is_string()) {
            const std::string v = j.at(key).get<std::string>();
            for (const auto& [name, value] : options)
                if (v == name) {
                    out = value;
                    return true;
                }
        }
        return fail(join(path, key), join(path, key) + " must be one of " + list + ".");
    }

    // The key is always "who", and the options are "you" and "partner".
    bool owner(const Json& j, const std::string& path, Owner& out) {
        return choice<Owner>(j, path, "who", {{"you", Owner::You}, {"partner", Owner::Partner}}, out);
    }

    // The && chain runs the key check first and stops at the first field that fails.
    bool person(const Json& j, const std::string& path, GuidePerson& p) {
        return object(j, path, {"name", "age", "stop_work_age", "plan_until"}) && text(j, path, "name", p.name) &&
               number(j, path, "age", p.age) && number(j, path, "stop_work_age", p.stop_work_age) &&
               number(j, path, "plan_until", p.plan_until);
    }

    // Each of the four kinds is optional, and a kind that is left out keeps its defaults. Each
    // kind's key comes from savingsKey and is read only if present.
    bool savings(const Json& j, GuideAnswers& a) {
        if (!object(j, "savings", {"cash", "taxable", "tax_deferred", "tax_free"}))
            return false;
        for (int k = 0; k < kSavingsKinds; ++k) {
            const std::string key = savingsKey(static_cast<SavingsKind>(k));
            if (!j.contains(key))
                continue;
            const Json& s = j.at(key);
            const std::string path = "savings." + key;
            GuideSavings& out = a.savings[static_cast<std::size_t>(k)];
            if (!object(s, path, {"amount", "yearly_saving", "partner_yearly_saving", "invested"}) ||
                !number(s, path, "amount", out.amount) || !number(s, path, "yearly_saving", out.yearly_saving) ||
                !number(s, path, "partner_yearly_saving", out.partner_yearly_saving))
                return false;
            // The name is looked up through investmentByKey. A non-string value or an unknown name
            // is refused, and the message lists every key in table order: cash, bonds, mix40,
            // mix60, mix80, stocks.
            if (s.contains("invested")) {
                std::optional<Investment> i;
                if (s.at("invested").is_string())
                    i = investmentByKey(s.at("invested").get<std::string>());
                if (!i) {
                    std::string list;
                    for (const InvestmentTerms& t : kInvestmentTerms)
                        list += (list.empty() ? "" : ", ") + std::string(t.key);
                    return fail(path + ".invested", path + ".invested must be one of " + list + ".");
                }
                out.invested = *i;
            }
        }
        return true;
    }

    bool home(const Json& j, GuideHome& h) {
        if (!object(j, "home", {"value", "growth", "mortgage"}) || !number(j, "home", "value", h.value) ||
            !number(j, "home", "growth", h.growth))
            return false;
        // The mortgage is optional; without it the home's mortgage keeps its zero defaults.
        if (!j.contains("mortgage"))
            return true;
        const Json& m = j.at("mortgage");
        return object(m, "home.mortgage", {"balance", "rate", "years_left"}) &&
               number(m, "home.mortgage", "balance", h.mortgage.balance) &&
               number(m, "home.mortgage", "rate", h.mortgage.rate) &&
               number(m, "home.mortgage", "years_left", h.mortgage.years_left);
    }

    // Each item is read into a fresh T and appended only once the whole item has succeeded. The
    // item's path carries its index, for example "loans[2]".
    template <typename T, typename F> bool list(const Json& root, const char* key, std::vector<T>& out, F each) {
        if (!root.contains(key))
            return true;
        const Json& j = root.at(key);
        if (!j.is_array())
            return fail(key, std::string(key) + " must be a list [ ... ].");
        for (std::size_t i = 0; i < j.size(); ++i) {
            T item;
            if (!each(j[i], std::string(key) + "[" + std::to_string(i) + "]", item))
                return false;
            out.push_back(std::move(item));
        }
        return true;
    }

    // The order of the sections decides which mistake is reported when several are wrong. Unknown
    // top-level keys are reported before any value is read.
    bool answers(const Json& j, GuideAnswers& a) {
        if (!object(j, "", {"you", "partner", "savings", "home", "loans", "cards", "income", "spending", "goals",
                            "rates", "mrd", "confirmed"}))
            return false;
        if (j.contains("you") && !person(j.at("you"), "you", a.you))
            return false;
        // A null partner reads as no partner. The partner is read into a local first, so a partner
        // that fails is never set.
        if (j.contains("partner") && !j.at("partner").is_null()) {
            GuidePerson p;
            if (!person(j.at("partner"), "partner", p))
                return false;
            a.partner = p;
        }
        if (j.contains("savings") && !savings(j.at("savings"), a))
            return false;
        if (j.contains("home") && !home(j.at("home"), a.home))
            return false;
        // The four lists are chained with &&, so no later list is read after one fails.
        const bool ok =
            list(j, "loans", a.loans,
                 [&](const Json& l, const std::string& p, GuideLoan& out) {
                     return object(l, p, {"name", "balance", "rate", "years_left"}) && text(l, p, "name", out.name) &&
                            number(l, p, "balance", out.balance) && number(l, p, "rate", out.rate) &&
                            number(l, p, "years_left", out.years_left);
                 }) &&
            list(j, "cards", a.cards,
                 [&](const Json& c, const std::string& p, GuideCard& out) {
                     return object(c, p, {"name", "balance", "rate", "monthly_payment"}) &&
                            text(c, p, "name", out.name) && number(c, p, "balance", out.balance) &&
                            number(c, p, "rate", out.rate) && number(c, p, "monthly_payment", out.monthly_payment);
                 }) &&
            list(j, "income", a.income,
                 [&](const Json& in, const std::string& p, GuideIncome& out) {
                     return object(in, p, {"kind", "who", "name", "yearly", "start_age", "end_age", "inflation", "taxed"}) &&
                            choice<IncomeKind>(in, p, "kind",
                                               {{"pension", IncomeKind::Pension},
                                                {"social_security", IncomeKind::SocialSecurity},
                                                {"annuity", IncomeKind::Annuity},
                                                {"work", IncomeKind::Work},
                                                {"other", IncomeKind::Other}},
                                               out.kind) &&
                            owner(in, p, out.who) && text(in, p, "name", out.name) &&
                            number(in, p, "yearly", out.yearly) && number(in, p, "start_age", out.start_age) &&
                            number(in, p, "end_age", out.end_age) && boolean(in, p, "inflation", out.with_inflation) &&
                            boolean(in, p, "taxed", out.taxed);
                 }) &&
            list(j, "goals", a.goals, [&](const Json& g, const std::string& p, GuideGoal& out) {
                return object(g, p, {"name", "who", "age", "amount"}) && text(g, p, "name", out.name) &&
                       owner(g, p, out.who) && number(g, p, "age", out.age) && number(g, p, "amount", out.amount);
            });
        if (!ok)
            return false;
        // Spending is an object holding "yearly", not a bare number. A plain number fails the
        // object check with "spending must be an object { ... }."
        if (j.contains("spending")) {
            const Json& s = j.at("spending");
            if (!object(s, "spending", {"yearly"}) || !number(s, "spending", "yearly", a.spending))
                return false;
        }
        if (j.contains("rates")) {
            const Json& r = j.at("rates");
            if (!object(r, "rates", {"inflation", "tax"}) || !number(r, "rates", "inflation", a.inflation) ||
                !number(r, "rates", "tax", a.tax))
                return false;
        }
        if (j.contains("mrd")) {
            const Json& m = j.at("mrd");
            if (!object(m, "mrd", {"on", "start_age"}) || !boolean(m, "mrd", "on", a.mrd) ||
                !number(m, "mrd", "start_age", a.mrd_start_age))
                return false;
        }
        // Entries go into a set, so duplicates collapse. The paths are not checked against the
        // actual answers.
        if (j.contains("confirmed")) {
            const Json& c = j.at("confirmed");
            if (!c.is_array())
                return fail("confirmed", "confirmed must be a list of answer paths, such as [\"spending\"].");
            for (const Json& p : c) {
                if (!p.is_string())
                    return fail("confirmed", "confirmed must be a list of answer paths in quotes.");
                a.confirmed.insert(p.get<std::string>());
            }
        }
        return true;
    }
};

// Names back to UTF-8 for the file.
std::string utf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ordered_json keeps the keys in the order they are written here.
Json personJson(const GuidePerson& p) {
    return Json{{"name", utf8(p.name)}, {"age", p.age}, {"stop_work_age", p.stop_work_age}, {"plan_until", p.plan_until}};
}

const char* ownerKey(Owner o) { return o == Owner::You ? "you" : "partner"; }

} // namespace

// Text over the size limit is refused without parsing. Parsing runs with no callback and with
// exceptions turned off, so bad syntax yields a discarded value instead of a throw. The answers
// are set only when the Reader has accepted everything; otherwise only the refusal is set.
GuideJsonResult guideAnswersFromJson(std::string_view text) {
    GuideJsonResult out;
    if (text.size() > kMaxAnswersBytes) {
        out.refusal = makeRefusal("The answers file is larger than any answers need (1 MB).", kGuideCaption);
        return out;
    }
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        out.refusal = makeRefusal("The answers file is not valid JSON.", kGuideCaption);
        return out;
    }
    Reader r;
    GuideAnswers a;
    if (!r.answers(j, a)) {
        // Every false from answers() passes through fail, so the refusal is always present here.
        out.refusal = *r.refusal;
        return out;
    }
    out.answers = std::move(a);
    return out;
}

GuideJsonResult readGuideAnswersFile(const std::filesystem::path& file) {
    // Binary mode hands the bytes to the parser unchanged. A failure to open uses its own caption
    // rather than kGuideCaption.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        GuideJsonResult out;
        out.refusal = makeRefusal("Cannot open " + file.string(), "FILE ERROR");
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return guideAnswersFromJson(text.str());
}

// Every section is written, including defaults and empty lists, so the file shows each field that
// can be set. The partner is left out when there is none, which reads back as no partner. The key
// names match those the Reader accepts, so the output reads back in.
std::string guideAnswersToJson(const GuideAnswers& a) {
    Json j;
    j["you"] = personJson(a.you);
    if (a.partner)
        j["partner"] = personJson(*a.partner);
    Json savings = Json::object();
    for (int k = 0; k < kSavingsKinds; ++k) {
        const GuideSavings& s = a.savings[static_cast<std::size_t>(k)];
        savings[savingsKey(static_cast<SavingsKind>(k))] =
            Json{{"amount", s.amount},
                 {"yearly_saving", s.yearly_saving},
                 {"partner_yearly_saving", s.partner_yearly_saving},
                 {"invested", investmentTerms(s.invested).key}};
    }
    j["savings"] = savings;
    j["home"] = Json{{"value", a.home.value},
                     {"growth", a.home.growth},
                     {"mortgage", Json{{"balance", a.home.mortgage.balance},
                                       {"rate", a.home.mortgage.rate},
                                       {"years_left", a.home.mortgage.years_left}}}};
    j["loans"] = Json::array();
    for (const GuideLoan& l : a.loans)
        j["loans"].push_back(
            Json{{"name", utf8(l.name)}, {"balance", l.balance}, {"rate", l.rate}, {"years_left", l.years_left}});
    j["cards"] = Json::array();
    for (const GuideCard& c : a.cards)
        j["cards"].push_back(Json{
            {"name", utf8(c.name)}, {"balance", c.balance}, {"rate", c.rate}, {"monthly_payment", c.monthly_payment}});
    j["income"] = Json::array();
    for (const GuideIncome& in : a.income)
        j["income"].push_back(Json{{"kind", std::string(incomeKindKey(in.kind))},
                                   {"who", ownerKey(in.who)},
                                   {"name", utf8(in.name)},
                                   {"yearly", in.yearly},
                                   {"start_age", in.start_age},
                                   {"end_age", in.end_age},
                                   {"inflation", in.with_inflation},
                                   {"taxed", in.taxed}});
    j["spending"] = Json{{"yearly", a.spending}};
    j["goals"] = Json::array();
    for (const GuideGoal& g : a.goals)
        j["goals"].push_back(Json{{"name", utf8(g.name)}, {"who", ownerKey(g.who)}, {"age", g.age}, {"amount", g.amount}});
    j["rates"] = Json{{"inflation", a.inflation}, {"tax", a.tax}};
    j["mrd"] = Json{{"on", a.mrd}, {"start_age", a.mrd_start_age}};
    j["confirmed"] = Json::array();
    for (const std::string& c : a.confirmed)
        j["confirmed"].push_back(c);
    // The output is indented by two spaces and ends with a newline.
    return j.dump(2) + "\n";
}

} // namespace ovalune
