-- 
Ada
