// Program entry. The application object arrives with the application frame;
// until then the entry only proves the layers link and exits cleanly.
int main()
{
    return 0;
}
