// The other half of the program of First.cpp.

enum class Verdict { Accepted, Empty, HasNul, DotName };

struct Shape {
    int width;
    double height;
    int depth;
};

namespace fixture {
class Drive {
public:
    virtual ~Drive() = default;
    virtual int Get() { return 3; }
};
} // namespace fixture

namespace {
// The unnamed namespace makes this type local to its file, so differing from the Local in
// First.cpp is no clash.
struct Local {
    double b;
};
} // namespace

// Matches First.cpp member for member, which the rule allows for a repeated definition.
struct Agreed {
    int x;
    short y;
};

int First();

int main()
{
    Verdict v = Verdict::HasNul;
    Shape s { 1, 2, 3 };
    fixture::Drive d;
    Local l { 1 };
    Agreed a { 1, 2 };
    return First() + static_cast<int>(v) + s.width + d.Get() + static_cast<int>(l.b) + a.y;
}
