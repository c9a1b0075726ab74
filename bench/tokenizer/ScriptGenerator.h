/*
 * Builds the T-SQL text that the tokenizer, lexer and editor-open benchmarks colour, so every side
 * of a benchmark styles the same input. GenerateScript draws every choice from one engine with a
 * fixed seed, so a given byte count always yields the identical script. It appends whole lines
 * until the target size is reached.
 */
#pragma once

// The generated T-SQL script that the tokenizer and lexer benchmarks colour.
#include <cstddef>
#include <iterator>
#include <random>
#include <string>

namespace vorn::bench {

// A deterministic script with every kind of token: keywords of each list, names, variables,
// temp tables, strings with doubled quotes, integers, floats, line and block comments, tabs
// and bracketed names.
inline std::string GenerateScript(std::size_t bytes) {
    static const char* const reserved[] = {
        "SELECT", "FROM",    "WHERE", "INSERT", "INTO", "UPDATE", "SET",   "DELETE", "JOIN",
        "INNER",  "ON",      "AND",   "OR",     "NOT",  "NULL",   "ORDER", "BY",     "GROUP",
        "HAVING", "DECLARE", "BEGIN", "END",    "IF",   "ELSE",   "EXEC"};
    static const char* const functions[] = {
        "COUNT",  "SUM",   "AVG",       "STDEV",     "ABS",       "ROUND",    "FLOOR",    "POWER",
        "LTRIM",  "RTRIM", "SUBSTRING", "REPLACE",   "CHARINDEX", "DATEADD",  "DATEDIFF", "GETDATE",
        "ISNULL", "CAST",  "CONVERT",   "OBJECT_ID", "DB_NAME",   "USER_NAME"};
    static const char* const names[] = {"CustomerID", "OrderDate", "t",  "amount", "dbo",
                                        "Products",   "qty",       "x1", "_tmp",   "LineTotal"};
    // The fixed seed keeps runs comparable: the same `bytes` always gives the same text.
    std::mt19937 rng(20240601);
    auto pick = [&rng](const auto& list) {
        // The distribution is inclusive, so the upper bound is the last index of the array that
        // `list` refers to.
        return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
    };
    auto chance = [&rng](int percent) {
        // A draw from 0 to 99 below `percent` is true `percent` times in 100; chance(30) holds for
        // draws 0 to 29.
        return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
    };
    std::string out;
    out.reserve(bytes + 256);
    // Only whole lines are appended, so the result can run past `bytes` by the last line added.
    while (out.size() < bytes) {
        // Draws 0 and 1 give a line comment and a block comment, each 10% of lines; draws 2 to 9,
        // the other 80%, give statement lines.
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:
            out += "-- ";
            out += pick(names);
            out += " is computed from [";
            out += pick(names);
            out += "] and 'quotes'\n";
            break;
        case 1:
            out += "/* block comment about ";
            out += pick(names);
            out += "\n * second line with * stars ** and / slashes\n */\n";
            break;
        default: {
            if (chance(30))
                out += '\t';
            out += pick(reserved);
            out += ' ';
            // Each statement line holds 4 to 12 tokens after its leading keyword.
            for (int i = std::uniform_int_distribution<int>(4, 12)(rng); i > 0; --i) {
                switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
                case 0:
                    out += pick(functions);
                    out += '(';
                    out += pick(names);
                    out += ')';
                    break;
                case 1:
                    out += '@';
                    out += pick(names);
                    break;
                case 2:
                    // The chances nest: 20% gives @@ROWCOUNT, then half of the remaining 80% gives
                    // #temp (40%), and the rest gives ##shared (40%).
                    out += chance(20) ? "@@ROWCOUNT" : (chance(50) ? "#temp" : "##shared");
                    break;
                case 3:
                    out += chance(50) ? "'it''s a string'" : "N'text'";
                    break;
                case 4:
                    out += std::to_string(std::uniform_int_distribution<int>(0, 99999)(rng));
                    break;
                case 5:
                    out += chance(50) ? "12.75" : "1.5e-3";
                    break;
                case 6:
                    out += '[';
                    out += pick(names);
                    out += "].[";
                    out += pick(names);
                    out += ']';
                    break;
                default:
                    out += chance(50) ? pick(reserved) : pick(names);
                    break;
                }
                // The separator is ", " 20% of the time, " = " 16% (20% of the remaining 80%), and
                // a single space 64%.
                out += chance(20) ? ", " : (chance(20) ? " = " : " ");
            }
            if (chance(15))
                out += " -- trailing note";
            out += '\n';
        }
        }
    }
    return out;
}

} // namespace vorn::bench
