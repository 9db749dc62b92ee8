// A minimal program built around one small array of zeroed integers.
int main() {
  int two[2] = {0, 0};
  return two[2];
}
