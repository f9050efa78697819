/*
 * Compares a recorded log with expected lines and picks out lines by prefix, where a line counts
 * when the prefix stands at its very beginning.
 */
#include "support/DeviceLog.h"

#include <algorithm>

::testing::AssertionResult LogsEqual(const std::vector<std::string>& actual,
                                     const std::vector<std::string>& expected)
{
    const size_t common = std::min(actual.size(), expected.size());
    size_t first = 0;
    while (first < common && actual[first] == expected[first])
        ++first;
    // Equal up to the shorter length is not enough: if one log has extra lines, the first of them
    // is the difference.
    if (first == common && actual.size() == expected.size())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "logs differ at line " << first << " (actual " << actual.size() << " lines, expected "
            << expected.size() << ")\n";
    // Shows two lines either side of the difference: first = 5 prints 3 to 7. The test keeps the
    // unsigned subtraction from wrapping when first is 0 or 1.
    const size_t from = first >= 2 ? first - 2 : 0;
    for (size_t i = from; i < std::max(actual.size(), expected.size()) && i < first + 3; ++i)
    {
        failure << "  [" << i << "] actual:   " << (i < actual.size() ? actual[i] : "<none>") << "\n";
        failure << "  [" << i << "] expected: " << (i < expected.size() ? expected[i] : "<none>") << "\n";
    }
    return failure;
}

size_t CountLogLines(const std::vector<std::string>& log, const std::string& prefix)
{
    // rfind with position 0 tries the start of the line alone, so it doesn't search the rest.
    return static_cast<size_t>(std::count_if(
        log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

std::vector<std::string> LogLinesStartingWith(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}
