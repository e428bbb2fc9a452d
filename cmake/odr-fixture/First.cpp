// Half of a program that breaks the one-definition rule three ways; the other half is Second.cpp.

enum class Verdict { Ok, Empty, DotName };

struct Shape {
    int width;
    int height;
};

namespace fixture {
class Drive {
public:
    virtual ~Drive() = default;
    virtual int List() { return 1; }
    virtual int Put() { return 2; }
};
} // namespace fixture

namespace {
struct Local {
    int a;
};
} // namespace

// The same in both halves: no clash.
struct Agreed {
    int x;
    short y;
};

// Two lambdas of one function print the same name; a template over each is no clash.
template <typename F> struct Holder {
    F f;
    int n;
};

int TwoLambdas(int a, double b)
{
    auto byInt = [a] { return a; };
    auto byDouble = [b] { return b; };
    Holder<decltype(byInt)> first { byInt, 1 };
    Holder<decltype(byDouble)> second { byDouble, 2 };
    return first.f() + static_cast<int>(second.f()) + first.n + second.n;
}

int First()
{
    Verdict v = Verdict::Empty;
    Shape s { 1, 2 };
    fixture::Drive d;
    Local l { 1 };
    Agreed a { 1, 2 };
    return static_cast<int>(v) + s.width + d.List() + l.a + a.x + TwoLambdas(1, 2.0);
}
