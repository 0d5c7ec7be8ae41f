// The test programs' precompiled headers are made with this program (see CMakeLists.txt).
int main()
{
    return 0;
}
