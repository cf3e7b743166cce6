x;Count;Dist
1;5;2
2;8;1
